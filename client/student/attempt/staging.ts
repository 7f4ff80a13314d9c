import { answersEqual } from "../../shared/model/answers";
import { checkMarkedSet } from "../../shared/model/choiceGroups";
import type { MarkedSetProblem } from "../../shared/model/choiceGroups";
import type { Answer } from "../../shared/model/types";
import * as Q from "../sync/queue";
import type { SessionCore } from "./core";
import { persistSafely } from "./persistence";

// While the student chooses in a conflict on this question, what is typed there stays a draft on
// screen: neither staged nor committed.
function holdsDraft(s: SessionCore, index: number, answer: Answer): boolean {
  if (!s.conflicts?.answers.some((c) => c.itemIndex === index)) {
    s.heldDrafts.delete(index);
    return false;
  }
  s.heldDrafts.set(index, answer);
  s.answers[index] = answer;
  s.notify();
  return true;
}

// Every keystroke: the local answer and the queue change at once; nothing is written yet.
export function stageAnswer(s: SessionCore, index: number, answer: Answer): void {
  if (!s.canEdit(index) || holdsDraft(s, index, answer)) return;
  if (!s.typing.has(index)) s.typing.set(index, s.answers[index] ?? null);
  s.refusalCodes.delete(index);
  s.answers[index] = answer;
  s.queue = Q.stageAnswer(s.queue, index, answer);
  s.notify();
}

// A commit acts when the queue already holds the item or the answer differs from the service's.
export async function commitAnswer(
  s: SessionCore,
  index: number,
  answer: Answer,
): Promise<boolean> {
  if (!s.canEdit(index) || holdsDraft(s, index, answer)) return false;
  s.typing.delete(index);
  const held = Q.localAnswers(s.queue).has(index);
  if (!held && answersEqual(answer, s.view.attempt.answers[index] ?? null)) return false;
  stageAnswer(s, index, answer);
  s.typing.delete(index);
  const written = await persistSafely(s);
  if (s.active) s.notify();
  return written;
}

// Text waiting for its pause is not sent yet, but it is written to the device copy at once, so
// a power cut loses no more than the last few keystrokes.
export async function keepDrafts(s: SessionCore): Promise<boolean> {
  if (!s.active || !s.inProgress || s.typing.size === 0) return false;
  const failedBefore = s.persistenceError;
  const written = await persistSafely(s);
  if (s.active && s.persistenceError !== failedBefore) s.notify();
  return written;
}

export async function markCounted(
  s: SessionCore,
  index: number,
  counted: boolean,
): Promise<MarkedSetProblem | null> {
  if (!s.canEdit(index)) return null;
  const next = new Set(s.marked);
  if (counted) next.add(index);
  else next.delete(index);
  const problem = checkMarkedSet(s.view.attempt.choiceGroups, next);
  if (problem) return problem;
  s.marked = next;
  s.queue = Q.stageMark(s.queue, index, counted);
  s.notify();
  await persistSafely(s);
  if (s.active) s.notify();
  return null;
}

// The student has seen the answers that could not be kept (and copied what they wanted).
export async function dismissNotKept(s: SessionCore): Promise<boolean> {
  if (!s.active || s.notKept.length === 0) return false;
  s.notKept = [];
  const written = await persistSafely(s);
  if (s.active) s.notify();
  return written;
}

// Keystrokes not yet committed belong to the lease they were typed under: once it is lost the
// commit can no longer happen. Each draft is held on screen, and what would be sent goes back to
// the answer the student last gave. True when there was a draft.
export function holdDrafts(s: SessionCore): boolean {
  if (s.typing.size === 0) return false;
  for (const i of [...s.typing.keys()]) s.holdDraft(i);
  s.adopt(s.view, s.view.attempt.writerEpoch);
  return true;
}

// Taking the test over (or reopening it after another device did) starts from the answers given:
// drafts of the lost lease go, so a takeover never sends half-typed text. `held` tells what the
// service held for an item.
export function discardDrafts(
  s: SessionCore,
  held: (index: number) => Answer = (i) => s.view.attempt.answers[i] ?? null,
): void {
  s.heldDrafts.clear();
  const pending = new Map(s.queue.pending);
  for (const [i, given] of s.typing) {
    if (answersEqual(given, held(i))) pending.delete(i);
    else pending.set(i, given);
  }
  s.typing.clear();
  s.queue = { ...s.queue, pending };
  s.adopt(s.view, s.view.attempt.writerEpoch);
}
