import type { DeviceRecords } from "../core/boot/appParts";
import { AttemptSession } from "./attempt/session";
import { readCopy } from "./sync/copyStore";
import { answerQueuePrefix, parseDeviceCopy } from "./sync/deviceCopy";
import { gatewayFromApi } from "./sync/gateway";

// Each device copy names its attempt and owner, so it can be reopened the way the test player
// would and sent once; copies the service will not open for this account stay as they are.
export async function sendUnsentAnswers(
  { api, store, now }: Parameters<DeviceRecords["sendUnsent"]>[0],
  membershipId: string | null,
) {
  const keys = (await store.keys()).filter((key) => key.startsWith(answerQueuePrefix));
  const gateway = gatewayFromApi(api.attempts as Parameters<typeof gatewayFromApi>[0]);
  for (const key of keys) {
    const read = await readCopy(store, key);
    const text = read.ok ? read.value.text : null;
    const copy = text === null ? null : parseDeviceCopy(text);
    if (!copy?.schoolId || !copy.attemptId) continue;
    // Another member's kept answers go out when that member signs in again.
    if (membershipId && copy.membershipId && copy.membershipId !== membershipId) continue;
    const view = await gateway.get(copy.schoolId, copy.attemptId);
    if (!view.ok) continue;
    const opened = await AttemptSession.open(
      { gateway, store, schoolId: copy.schoolId, membershipId: copy.membershipId ?? null, now },
      view.value,
    );
    if (!opened.ok) continue;
    try {
      await opened.value.flush();
    } finally {
      opened.value.dispose();
    }
  }
}
