import type { ConflictScope } from "../sync/conflicts";
import { conflictScope } from "../sync/conflicts";
import * as Q from "../sync/queue";
import { closedReload } from "./closing";
import type { SessionCore } from "./core";
import { persistSafely } from "./persistence";
import { realign } from "./realign";
import type { RereadOutcome } from "./saveStep";
import { holdDrafts } from "./staging";

// The re-reads a refused save leads to, and the student's choice once they show a conflict.

export type ResolveChoice = "server" | "device";

// After a refused count mark; "failed" when the re-read did not get through.
export async function selectionReread(s: SessionCore): Promise<RereadOutcome> {
  const read = await s.reread();
  if (!s.active) return "stop";
  if (!read.ok) return "failed";
  if (read.value.attempt.state !== "in_progress") {
    await closedReload(s);
    if (s.active) s.notify();
    return "stop";
  }
  const localEpoch = s.view.attempt.writerEpoch;
  if (s.isClassTest && read.value.attempt.writerEpoch !== localEpoch) holdDrafts(s);
  realign(s, read.value);
  s.takeClock(read.value);
  s.conflicts = s.detect({
    server: read.value.attempt,
    baseAnswers: s.view.attempt.answers,
    baseMarked: null,
    scope: conflictScope(s.conflicts),
    own: s.sent.view(),
    onlyWriter: s.soleWriterOf(read.value),
    otherWriter: s.otherWriterIn(read.value),
  });
  s.adopt(read.value, localEpoch);
  s.queue = Q.rebase(s.queue, read.value.attempt.revision);
  const leaseLost = s.isClassTest && read.value.attempt.writerEpoch !== localEpoch;
  if (leaseLost) {
    s.queue = Q.fail(s.queue, "lease_lost");
    s.dropGrant();
  }
  if (!s.conflicts && !leaseLost) {
    s.queue = { ...s.queue, marks: new Map() };
    s.adopt(s.view, localEpoch);
  }
  await persistSafely(s);
  if (!s.active) return "stop";
  s.notify();
  return !s.conflicts && !leaseLost ? "continue" : "stop";
}

// After a revision conflict; "failed" when the re-read did not get through.
export async function revisionReread(s: SessionCore): Promise<RereadOutcome> {
  const read = await s.reread();
  if (!s.active) return "stop";
  if (!read.ok) return "failed";
  const localEpoch = s.view.attempt.writerEpoch;
  if (s.isClassTest && read.value.attempt.writerEpoch !== localEpoch) holdDrafts(s);
  realign(s, read.value);
  s.takeClock(read.value);
  const scope: ConflictScope | null = conflictScope(s.conflicts);
  s.conflicts = s.detect({
    server: read.value.attempt,
    baseAnswers: s.view.attempt.answers,
    baseMarked: s.view.attempt.countMarked,
    scope,
    own: s.sent.view(),
    onlyWriter: s.soleWriterOf(read.value),
    otherWriter: s.otherWriterIn(read.value),
  });
  s.adopt(read.value, localEpoch);
  if (read.value.attempt.state !== "in_progress") {
    s.queue = Q.fail(s.queue, "attempt_closed");
    await closedReload(s);
    if (s.active) s.notify();
    return "stop";
  }
  s.queue = Q.rebase(s.queue, read.value.attempt.revision);
  if (s.isClassTest && read.value.attempt.writerEpoch !== localEpoch) {
    s.queue = Q.fail(s.queue, "lease_lost");
    s.dropGrant();
    await persistSafely(s);
    if (s.active) s.notify();
    return "stop";
  }
  if (s.conflicts) {
    // The batch goes back to the queue; the student chooses before anything more is sent.
    s.queue = Q.fail(s.queue, "revision_conflict");
    s.queue = Q.rebase(s.queue, read.value.attempt.revision);
    await persistSafely(s);
    if (s.active) s.notify();
    return "stop";
  }
  s.queue = { ...Q.fail(s.queue, "revision_conflict"), failure: null };
  s.notify();
  return "continue";
}

export async function resolveConflicts(s: SessionCore, choice: ResolveChoice): Promise<boolean> {
  const conflicts = s.conflicts;
  if (!s.active || !s.writerGranted || !conflicts || !s.inProgress) return false;
  if (s.queue.failure === "lease_lost") return false;
  s.generation += 1;
  const groupItems = conflicts.selections.flatMap((c) => c.itemIndexes);
  if (choice === "server") {
    const pending = new Map(s.queue.pending);
    const rejected = new Map(s.queue.rejected);
    const marks = new Map(s.queue.marks);
    for (const c of conflicts.answers) {
      pending.delete(c.itemIndex);
      rejected.delete(c.itemIndex);
      s.typing.delete(c.itemIndex);
      s.heldDrafts.delete(c.itemIndex);
    }
    for (const i of groupItems) marks.delete(i);
    s.queue = { ...s.queue, pending, rejected, marks };
  } else {
    for (const c of conflicts.answers) {
      s.queue = Q.stageAnswer(s.queue, c.itemIndex, c.deviceAnswer);
      s.heldDrafts.delete(c.itemIndex);
    }
    for (const c of conflicts.selections) {
      for (const i of c.itemIndexes) s.queue = Q.stageMark(s.queue, i, c.deviceMarked.includes(i));
    }
  }
  s.conflicts = null;
  s.queue = Q.rebase(s.queue, s.view.attempt.revision);
  s.adopt(s.view);
  const written = await persistSafely(s);
  if (!s.active) return false;
  s.notify();
  await s.flush();
  return s.active && written && s.conflicts === null && s.queue.failure !== "lease_lost";
}
