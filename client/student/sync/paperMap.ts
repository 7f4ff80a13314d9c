import type { Answer, AttemptItem, Question } from "../../shared/model/types";
import type { AnswerQueue, QueuedAnswer, QueuedMark } from "./queue";

// The paper of an open attempt can change under it (a question removed, moved, or replaced by a
// new version). Everything the device keeps per item is keyed by position, so it is moved to
// where the same question (same question and version) now is; what answered a question that is
// no longer there is handed back to be shown to the student, never moved onto another question.

/** An answer whose question left the paper (or changed version), kept for the student to see. */
export interface NotKeptAnswer {
  /** Where the same question now is (a new version of it), or null when it was removed. */
  itemIndex: number | null;
  /** The question it answered, when this device still has it. */
  question: Question | null;
  answer: Answer;
}

/** Old position → new position, or null where that question is no longer in the paper. */
export type IndexMap = readonly (number | null)[];

export interface ItemIdentity {
  questionId?: string;
  versionId: string;
}

function same(a: ItemIdentity, b: ItemIdentity): boolean {
  return (
    a.versionId === b.versionId &&
    (a.questionId === undefined || b.questionId === undefined || a.questionId === b.questionId)
  );
}

/** Null when the paper is the same, item for item. */
export function mapItems(
  from: readonly ItemIdentity[],
  to: readonly ItemIdentity[],
): IndexMap | null {
  if (from.length === to.length && from.every((item, i) => same(item, to[i]!))) return null;
  const taken = new Set<number>();
  return from.map((item) => {
    const j = to.findIndex((other, k) => !taken.has(k) && same(item, other));
    if (j < 0) return null;
    taken.add(j);
    return j;
  });
}

/** Where the same question (any version of it) now is, for a question whose version changed. */
export function sameQuestionAt(
  questionId: string | undefined,
  items: readonly AttemptItem[],
): number | null {
  if (questionId === undefined) return null;
  const j = items.findIndex((item) => item.questionId === questionId);
  return j < 0 ? null : j;
}

export function remapKeys<T>(
  values: ReadonlyMap<number, T>,
  map: IndexMap,
): { kept: Map<number, T>; lost: [number, T][] } {
  const kept = new Map<number, T>();
  const lost: [number, T][] = [];
  for (const [i, v] of values) {
    const j = map[i];
    if (j === undefined || j === null) lost.push([i, v]);
    else kept.set(j, v);
  }
  return { kept, lost };
}

export function remapIndexes(indexes: readonly number[], map: IndexMap): number[] {
  return indexes
    .map((i) => map[i])
    .filter((j): j is number => j !== undefined && j !== null)
    .sort((a, b) => a - b);
}

function remapList<T extends { itemIndex: number }>(list: readonly T[], map: IndexMap): T[] {
  return list.flatMap((e) => {
    const j = map[e.itemIndex];
    return j === undefined || j === null ? [] : [{ ...e, itemIndex: j }];
  });
}

export function remapAnswers(list: readonly QueuedAnswer[], map: IndexMap): QueuedAnswer[] {
  return remapList(list, map);
}

export function remapMarks(list: readonly QueuedMark[], map: IndexMap): QueuedMark[] {
  return remapList(list, map);
}

/**
 * The queue in the new paper's positions, and the answers it held for questions no longer
 * there (newest last: rejected, then in flight, then pending). Marks of such questions go.
 */
export function remapQueue(
  q: AnswerQueue,
  map: IndexMap,
): { queue: AnswerQueue; lost: QueuedAnswer[] } {
  const pending = remapKeys(q.pending, map);
  const rejected = remapKeys(q.rejected, map);
  const lost = new Map<number, Answer>();
  for (const [i, a] of rejected.lost) lost.set(i, a);
  for (const a of q.inFlight ?? [])
    if ((map[a.itemIndex] ?? null) === null) lost.set(a.itemIndex, a.answer);
  for (const [i, a] of pending.lost) lost.set(i, a);
  return {
    queue: {
      ...q,
      pending: pending.kept,
      rejected: rejected.kept,
      marks: remapKeys(q.marks, map).kept,
      inFlight: q.inFlight && remapList(q.inFlight, map),
      inFlightMarks: q.inFlightMarks && remapList(q.inFlightMarks, map),
    },
    lost: [...lost].map(([itemIndex, answer]) => ({ itemIndex, answer })),
  };
}
