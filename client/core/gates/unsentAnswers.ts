import { unsentInStore } from "../../student/attempt/records";
import { AttemptSession } from "../../student/attempt/session";
import { answerQueuePrefix, parseDeviceCopy } from "../../student/sync/deviceCopy";
import { gatewayFromApi } from "../../student/sync/serviceGateway";
import type { Api } from "../service";
import type { KeyValueStore } from "../store";

export interface UnsentDeps {
  api: Pick<Api, "attempts">;
  store: KeyValueStore;
  now: () => number;
}

/** How many of this member's answers and marks wait on this device; null when the store cannot tell. */
export function countUnsent(
  store: KeyValueStore,
  membershipId?: string | null,
): Promise<number | null> {
  return unsentInStore(store, membershipId);
}

// Each device copy names its attempt and owner, so it can be reopened the way the test player
// would and sent once; copies the service will not open for this account stay as they are.
export async function sendUnsentAnswers(
  deps: UnsentDeps,
  membershipId?: string | null,
): Promise<void> {
  const keys = (await deps.store.keys()).filter((key) => key.startsWith(answerQueuePrefix));
  const gateway = gatewayFromApi(deps.api.attempts as Parameters<typeof gatewayFromApi>[0]);
  for (const key of keys) {
    const text = await deps.store.get(key);
    const copy = text === null ? null : parseDeviceCopy(text);
    if (!copy?.schoolId || !copy.attemptId) continue;
    // Another member's kept answers go out when that member signs in again.
    if (membershipId && copy.membershipId && copy.membershipId !== membershipId) continue;
    const view = await gateway.get(copy.schoolId, copy.attemptId);
    if (!view.ok) continue;
    const opened = await AttemptSession.open(
      {
        gateway,
        store: deps.store,
        schoolId: copy.schoolId,
        membershipId: copy.membershipId ?? null,
        now: deps.now,
      },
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
