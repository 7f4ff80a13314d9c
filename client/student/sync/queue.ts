import { answersEqual } from "../../shared/model/answers";
import type { Answer } from "../../shared/model/types";

export type FailureKind =
  | "offline"
  | "revision_conflict"
  | "lease_lost"
  | "attempt_closed"
  | "rejected"
  | "selection_conflict"
  | "unknown";

export type SaveStatus = "saved" | "unsaved" | "saving" | "offline" | "blocked";

export interface QueuedAnswer {
  itemIndex: number;
  answer: Answer;
}

export interface QueuedMark {
  itemIndex: number;
  counted: boolean;
}

// An immutable value: every transition returns a new queue.
export interface AnswerQueue {
  readonly revision: number;
  readonly pending: ReadonlyMap<number, Answer>;
  readonly inFlight: readonly QueuedAnswer[] | null;
  readonly lastAckAt: string | null;
  readonly failure: FailureKind | null;
  readonly rejected: ReadonlyMap<number, Answer>;
  readonly isolating: boolean;
  readonly marks: ReadonlyMap<number, boolean>;
  readonly inFlightMarks: readonly QueuedMark[] | null;
}

export const maxBatch = 200;

export function newQueue(revision: number): AnswerQueue {
  return {
    revision,
    pending: new Map(),
    inFlight: null,
    lastAckAt: null,
    failure: null,
    rejected: new Map(),
    isolating: false,
    marks: new Map(),
    inFlightMarks: null,
  };
}

export function failureKindOf(code: string | null): FailureKind {
  switch (code) {
    case null:
      return "offline";
    case "REVISION_CONFLICT":
      return "revision_conflict";
    case "WRITER_SUPERSEDED":
      return "lease_lost";
    case "ATTEMPT_CLOSED":
    case "DEADLINE_PASSED":
      return "attempt_closed";
    case "VALIDATION_FAILED":
    case "ANSWER_INVALID":
      return "rejected";
    case "COUNTED_SELECTION_INVALID":
      return "selection_conflict";
    default:
      return "unknown";
  }
}

// The value out in a batch needs no second send: if that batch fails it is put back anyway.
export function stageAnswer(q: AnswerQueue, index: number, answer: Answer): AnswerQueue {
  const out = q.inFlight?.find((a) => a.itemIndex === index);
  const pending = new Map(q.pending);
  if (out && answersEqual(out.answer, answer)) pending.delete(index);
  else pending.set(index, answer);
  if (!q.rejected.has(index)) return { ...q, pending };
  const rejected = new Map(q.rejected);
  rejected.delete(index);
  return { ...q, pending, rejected };
}

export function stageMark(q: AnswerQueue, index: number, counted: boolean): AnswerQueue {
  return { ...q, marks: new Map(q.marks).set(index, counted) };
}

export function isTerminal(q: AnswerQueue): boolean {
  return q.failure === "lease_lost" || q.failure === "attempt_closed";
}

export function batchOut(q: AnswerQueue): boolean {
  return q.inFlight !== null || q.inFlightMarks !== null;
}

export interface Batch {
  queue: AnswerQueue;
  answers: QueuedAnswer[];
  marks: QueuedMark[];
}

function ascending<T>(map: ReadonlyMap<number, T>): [number, T][] {
  return [...map.entries()].sort((a, b) => a[0] - b[0]);
}

export function takeBatch(q: AnswerQueue): Batch | null {
  if (batchOut(q) || (q.pending.size === 0 && q.marks.size === 0) || isTerminal(q)) return null;
  const answers = ascending(q.pending)
    .slice(0, q.isolating ? 1 : maxBatch)
    .map(([itemIndex, answer]) => ({ itemIndex, answer }));
  const pending = new Map(q.pending);
  for (const a of answers) pending.delete(a.itemIndex);
  let marks: QueuedMark[] = [];
  const markMap = new Map(q.marks);
  if (!q.isolating || answers.length === 0) {
    marks = ascending(q.marks)
      .slice(0, maxBatch)
      .map(([itemIndex, counted]) => ({ itemIndex, counted }));
    for (const m of marks) markMap.delete(m.itemIndex);
  }
  return {
    queue: { ...q, pending, marks: markMap, inFlight: answers, inFlightMarks: marks },
    answers,
    marks,
  };
}

// A batch of nothing: accepted, it moves the revision on, so any save still out with an older
// expected revision can no longer be accepted.
export function takeEmptyBatch(q: AnswerQueue): Batch | null {
  if (batchOut(q) || isTerminal(q)) return null;
  return { queue: { ...q, inFlight: [], inFlightMarks: [] }, answers: [], marks: [] };
}

export function acknowledge(q: AnswerQueue, revision: number, acceptedAt: string): AnswerQueue {
  return {
    ...q,
    revision,
    inFlight: null,
    inFlightMarks: null,
    lastAckAt: acceptedAt,
    failure: null,
    isolating: q.isolating && q.pending.size > 0,
  };
}

function putBack(q: AnswerQueue, batch: readonly QueuedAnswer[]): Map<number, Answer> {
  const pending = new Map(q.pending);
  for (const a of batch) if (!pending.has(a.itemIndex)) pending.set(a.itemIndex, a.answer);
  return pending;
}

export function restoreMarks(q: AnswerQueue, marks: readonly QueuedMark[]): Map<number, boolean> {
  const next = new Map(q.marks);
  for (const m of marks) if (!next.has(m.itemIndex)) next.set(m.itemIndex, m.counted);
  return next;
}

export function fail(q: AnswerQueue, kind: FailureKind): AnswerQueue {
  const batch = q.inFlight ?? [];
  const cleared = { ...q, inFlight: null, inFlightMarks: null };
  if (kind === "selection_conflict" || (kind === "rejected" && batch.length === 0)) {
    return { ...cleared, pending: putBack(q, batch), failure: null };
  }
  const marks = restoreMarks(q, q.inFlightMarks ?? []);
  if (kind === "rejected" && batch.length === 1) {
    const only = batch[0]!;
    const rejected = new Map(q.rejected);
    if (!q.pending.has(only.itemIndex)) rejected.set(only.itemIndex, only.answer);
    return { ...cleared, rejected, marks, failure: null, isolating: q.pending.size > 0 };
  }
  const pending = putBack(q, batch);
  if (kind === "rejected")
    return { ...cleared, pending, marks, failure: null, isolating: pending.size > 0 };
  return { ...cleared, pending, marks, failure: kind };
}

export function rebase(q: AnswerQueue, revision: number): AnswerQueue {
  return { ...q, revision, failure: null };
}

export function rejectedIndexes(q: AnswerQueue): number[] {
  return [...q.rejected.keys()].sort((a, b) => a - b);
}

export function saveStatus(q: AnswerQueue): SaveStatus {
  if (isTerminal(q)) return "blocked";
  if (q.failure === "offline") return "offline";
  if (batchOut(q)) return "saving";
  return q.pending.size > 0 || q.marks.size > 0 ? "unsaved" : "saved";
}

// The device's side of every answer in the queue: rejected, then in flight, then pending (newest wins).
export function localAnswers(q: AnswerQueue): Map<number, Answer> {
  const out = new Map<number, Answer>(q.rejected);
  for (const a of q.inFlight ?? []) out.set(a.itemIndex, a.answer);
  for (const [i, a] of q.pending) out.set(i, a);
  return out;
}

export function localMarks(q: AnswerQueue): Map<number, boolean> {
  const out = new Map<number, boolean>();
  for (const m of q.inFlightMarks ?? []) out.set(m.itemIndex, m.counted);
  for (const [i, c] of q.marks) out.set(i, c);
  return out;
}

export function unsentCount(q: AnswerQueue): number {
  return localAnswers(q).size + localMarks(q).size;
}
