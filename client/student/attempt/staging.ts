import { answersEqual } from "../../shared/model/answers";
import { checkMarkedSet } from "../../shared/model/choiceGroups";
import type { MarkedSetProblem } from "../../shared/model/choiceGroups";
import type { Answer } from "../../shared/model/types";
import * as Q from "../sync/queue";
import type { SessionCore } from "./core";
import type { Held } from "./held";
import { persistSafely } from "./persistence";

// What a keystroke changes: the local answer and the queue at once. While the student chooses in
// a conflict on this question, what is typed there stays a draft on screen instead: neither
// staged nor committed.
export function staged(h: Held, index: number, answer: Answer): Held {
  const answers = h.answers.slice();
  answers[index] = answer;
  const heldDrafts = new Map(h.heldDrafts);
  if (h.conflicts?.answers.some((c) => c.itemIndex === index)) {
    heldDrafts.set(index, answer);
    return { ...h, heldDrafts, answers };
  }
  heldDrafts.delete(index);
  const typing = new Map(h.typing);
  if (!typing.has(index)) typing.set(index, h.answers[index] ?? null);
  const refusalCodes = new Map(h.refusalCodes);
  refusalCodes.delete(index);
  return {
    ...h,
    answers,
    heldDrafts,
    typing,
    refusalCodes,
    queue: Q.stageAnswer(h.queue, index, answer),
  };
}

export type Commit = { held: Held; outcome: "draft" | "unchanged" | "staged" };

// A commit acts when the queue already holds the item or the answer differs from the service's.
export function committed(h: Held, index: number, answer: Answer): Commit {
  if (h.conflicts?.answers.some((c) => c.itemIndex === index))
    return { held: staged(h, index, answer), outcome: "draft" };
  const typing = new Map(h.typing);
  typing.delete(index);
  const heldDrafts = new Map(h.heldDrafts);
  heldDrafts.delete(index);
  const settled: Held = { ...h, typing, heldDrafts };
  const queued = Q.localAnswers(h.queue).has(index);
  if (!queued && answersEqual(answer, h.view.attempt.answers[index] ?? null))
    return { held: settled, outcome: "unchanged" };
  const next = staged(settled, index, answer);
  const done = new Map(next.typing);
  done.delete(index);
  return { held: { ...next, typing: done }, outcome: "staged" };
}

export function counted(
  h: Held,
  index: number,
  count: boolean,
): { held: Held } | { problem: MarkedSetProblem } {
  const marked = new Set(h.marked);
  if (count) marked.add(index);
  else marked.delete(index);
  const problem = checkMarkedSet(h.view.attempt.choiceGroups, marked);
  if (problem) return { problem };
  return { held: { ...h, marked, queue: Q.stageMark(h.queue, index, count) } };
}

export function stageAnswer(s: SessionCore, index: number, answer: Answer): void {
  if (!s.canEdit(index)) return;
  s.held = staged(s.held, index, answer);
  s.notify();
}

export async function commitAnswer(
  s: SessionCore,
  index: number,
  answer: Answer,
): Promise<boolean> {
  if (!s.canEdit(index)) return false;
  const { held, outcome } = committed(s.held, index, answer);
  s.held = held;
  if (outcome === "draft") s.notify();
  if (outcome !== "staged") return false;
  s.notify();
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
  count: boolean,
): Promise<MarkedSetProblem | null> {
  if (!s.canEdit(index)) return null;
  const next = counted(s.held, index, count);
  if ("problem" in next) return next.problem;
  s.held = next.held;
  s.notify();
  await persistSafely(s);
  if (s.active) s.notify();
  return null;
}

// The student has seen the answers that could not be kept (and copied what they wanted).
export async function dismissNotKept(s: SessionCore): Promise<boolean> {
  if (!s.active || s.notKept.length === 0) return false;
  s.held = { ...s.held, notKept: [] };
  const written = await persistSafely(s);
  if (s.active) s.notify();
  return written;
}
