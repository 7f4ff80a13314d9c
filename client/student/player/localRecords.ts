import {
  activeAttemptKey,
  openAttemptKey,
  parseActiveAttempt,
  writerGrantKey,
} from "../attempt/records";
import { removePaper } from "../offline/paperCopy";
import { removeCopy } from "../sync/copyStore";
import { deviceCopyKey } from "../sync/deviceCopy";
import { bounded } from "../sync/store";
import type { AnswerStore } from "../sync/store";
import { reviewKey } from "./reviewFlags";

function names(text: string | null, attemptId: string): boolean {
  if (text === null) return false;
  try {
    const v = JSON.parse(text) as { attemptId?: unknown } | null;
    return typeof v === "object" && v !== null && v.attemptId === attemptId;
  } catch {
    return false;
  }
}

// A closed attempt has nothing left to send: its device copy, paper, grant, flags and the pointers that
// name it only stand in the way of the next start. Pointers naming other attempts stay.
export async function clearClosedAttempt(store: AnswerStore, attemptId: string): Promise<void> {
  await removeCopy(store, deviceCopyKey(attemptId), undefined, attemptId);
  await bounded(() => store.remove(writerGrantKey(attemptId)));
  await removePaper(store, attemptId);
  await bounded(() => store.remove(reviewKey(attemptId)));
  const open = await bounded(() => store.get(openAttemptKey));
  if (open.ok && names(open.value, attemptId)) await bounded(() => store.remove(openAttemptKey));
  const active = await bounded(() => store.get(activeAttemptKey));
  if (active.ok && parseActiveAttempt(active.value)?.attemptId === attemptId) {
    await bounded(() => store.remove(activeAttemptKey));
  }
}

// The pointer that brings the student back into the test after a restart gets more tries when
// the store refuses it at first (a full disk, a keyring gone): after 1 s, doubling to 30 s, until
// it is written or the player is gone.
export async function keepTrying(
  write: () => Promise<boolean>,
  gone: () => boolean,
): Promise<boolean> {
  for (let wait = 1000; ; wait = Math.min(wait * 2, 30000)) {
    await new Promise((resolve) => setTimeout(resolve, wait));
    if (gone()) return false;
    if (await write()) return true;
  }
}
