import type { ConflictSet } from "../sync/conflicts";
import * as Q from "../sync/queue";
import type { SessionCore } from "./core";
import type { AttemptView } from "../../core/service";
import { persistSafely } from "./persistence";
import type { Held } from "./held";
import { adopt, holdDrafts } from "./held";

// The re-reads a refused save leads to, and the student's choice once they show a conflict.

export type ResolveChoice = "server" | "device";

// Takes a re-read that follows a refused save: drafts typed under a lease since lost are held,
// the paper and clock follow the read, conflicts are found against the view held until now, and
// the read is adopted under this device's epoch. After a refused count mark only answers are
// compared. True when the read shows a conflict.
export function takeRead(s: SessionCore, read: AttemptView, withMarks: boolean): boolean {
  const localEpoch = s.view.attempt.writerEpoch;
  if (s.isClassTest && read.attempt.writerEpoch !== localEpoch)
    s.held = holdDrafts(s.held) ?? s.held;
  s.realignTo(read);
  s.takeClock(read);
  s.compareWith(read, { withMarks, onlyWriter: s.soleWriterOf(read) }, localEpoch);
  return s.conflicts !== null;
}

// The student's choice in an open conflict: the service's answers, or this device's sent again.
export function resolved(h: Held, conflicts: ConflictSet, choice: ResolveChoice): Held {
  let queue = h.queue;
  const typing = new Map(h.typing);
  const heldDrafts = new Map(h.heldDrafts);
  const groupItems = conflicts.selections.flatMap((c) => c.itemIndexes);
  if (choice === "server") {
    const pending = new Map(queue.pending);
    const rejected = new Map(queue.rejected);
    const marks = new Map(queue.marks);
    for (const c of conflicts.answers) {
      pending.delete(c.itemIndex);
      rejected.delete(c.itemIndex);
      typing.delete(c.itemIndex);
      heldDrafts.delete(c.itemIndex);
    }
    for (const i of groupItems) marks.delete(i);
    queue = { ...queue, pending, rejected, marks };
  } else {
    for (const c of conflicts.answers) {
      queue = Q.stageAnswer(queue, c.itemIndex, c.deviceAnswer);
      heldDrafts.delete(c.itemIndex);
    }
    for (const c of conflicts.selections) {
      for (const i of c.itemIndexes) queue = Q.stageMark(queue, i, c.deviceMarked.includes(i));
    }
  }
  queue = Q.rebase(queue, h.view.attempt.revision);
  return adopt({ ...h, queue, typing, heldDrafts, conflicts: null }, h.view);
}

export async function resolveConflicts(s: SessionCore, choice: ResolveChoice): Promise<boolean> {
  const conflicts = s.conflicts;
  if (!s.active || !s.writerGranted || !conflicts || !s.inProgress) return false;
  if (s.queue.failure === "lease_lost") return false;
  s.generation += 1;
  s.held = resolved(s.held, conflicts, choice);
  const written = await persistSafely(s);
  if (!s.active) return false;
  s.notify();
  await s.flush();
  const after = s.held;
  return s.active && written && after.conflicts === null && after.queue.failure !== "lease_lost";
}
