import type { ConflictScope } from "../sync/conflicts";
import { conflictScope } from "../sync/conflicts";
import * as Q from "../sync/queue";
import type { SessionCore } from "./core";
import type { AttemptView } from "../../core/service";
import { persistSafely } from "./persistence";
import { realign } from "./realign";
import { holdDrafts } from "./staging";

// The re-reads a refused save leads to, and the student's choice once they show a conflict.

export type ResolveChoice = "server" | "device";

// Takes a re-read that follows a refused save: drafts typed under a lease since lost are held,
// the paper and clock follow the read, conflicts are found against the view held until now, and
// the read is adopted under this device's epoch. After a refused count mark only answers are
// compared. True when the read shows a conflict.
export function takeRead(s: SessionCore, read: AttemptView, withMarks: boolean): boolean {
  const localEpoch = s.view.attempt.writerEpoch;
  if (s.isClassTest && read.attempt.writerEpoch !== localEpoch) holdDrafts(s);
  realign(s, read);
  s.takeClock(read);
  const scope: ConflictScope | null = conflictScope(s.conflicts);
  s.conflicts = s.detect({
    server: read.attempt,
    baseAnswers: s.view.attempt.answers,
    baseMarked: withMarks ? s.view.attempt.countMarked : null,
    scope,
    own: s.sent.view(),
    onlyWriter: s.soleWriterOf(read),
    otherWriter: s.otherWriterIn(read),
  });
  s.adopt(read, localEpoch);
  return s.conflicts !== null;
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
