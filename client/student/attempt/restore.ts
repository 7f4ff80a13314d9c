import { collectOrphans, newLedger, readCopy, removeCopy } from "../sync/copyStore";
import { alignCopy, copyApplies, deviceCopyKey, parseDeviceCopy } from "../sync/deviceCopy";
import type { SessionCore } from "./core";
import { persistSafely, rememberOpen, storeGrant } from "./persistence";
import { grantMatches, writerGrantKey } from "./records";
import { fromCopy } from "./fromCopy";

// Opening an attempt: the writer grant, then what the device copy kept from an earlier run.
// False when the store could not be read (the player shows the failure with "Try again").
export async function startSession(s: SessionCore): Promise<boolean> {
  const { attempt } = s.view;
  if (s.isClassTest && s.inProgress) {
    if (s.view.writerGranted) {
      s.writerGranted = true;
      if (!(await storeGrant(s, s.view, "start")))
        s.grantToPersist = { view: s.view, source: "start" };
    } else {
      const read = await s.storeCall(() => s.deps.store.get(writerGrantKey(attempt.id)));
      if (!read.ok) return false;
      s.writerGranted = grantMatches(read.value, attempt, s.deps.schoolId, s.membershipId);
    }
  }
  if (s.inProgress && !(await restore(s))) return false;
  await rememberOpen(s);
  return true;
}

async function restore(s: SessionCore): Promise<boolean> {
  const key = deviceCopyKey(s.attemptId);
  const read = await readCopy(s.deps.store, key, s.caller);
  if (!read.ok) return false;
  const { text, parts } = read.value;
  s.copyLedger = newLedger(parts);
  // Parts a write cut short left behind; what they held is in no head, so in no copy.
  s.copyLedger.orphans = !(await collectOrphans(s.deps.store, key, s.attemptId, s.caller));
  if (text === null) return true;
  const parsed = parseDeviceCopy(text);
  const copy = parsed && alignCopy(parsed, s.view.attempt);
  const owner = { schoolId: s.deps.schoolId, attemptId: s.attemptId, membershipId: s.membershipId };
  if (!copy || !copyApplies(copy, owner, s.view.attempt)) {
    await removeCopy(s.deps.store, key, s.caller, s.attemptId, s.copyLedger);
    return true;
  }
  s.sent.restore(copy.unconfirmed ?? [], copy.unconfirmedMarks ?? []);
  const restored = fromCopy(s.held, copy, {
    classTest: s.isClassTest,
    writerGranted: s.writerGranted,
    own: s.sent.view(),
  });
  s.held = restored.held;
  if (restored.leaseLost) s.writerGranted = false;
  await persistSafely(s);
  return true;
}
