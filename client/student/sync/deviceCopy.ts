import { answersEqual, readAnswer } from "../../shared/model/answers";
import type { Answer, Question } from "../../shared/model/types";
import type { ConflictScope, ConflictSet, OwnSends } from "./conflicts";
import { markedWithConflicts } from "./conflicts";
import type { AnswerQueue, QueuedAnswer, QueuedMark } from "./queue";
import { localAnswers, localMarks } from "./queue";
import type { NotKeptAnswer } from "./paperMap";
import { mapItems, remapAnswers, remapIndexes, remapMarks, sameQuestionAt } from "./paperMap";
import { recordKey } from "./store";
import type { AttemptRecord } from "../../core/service";

export const answerQueuePrefix = "vx.answers.";

export function deviceCopyKey(attemptId: string): string {
  return recordKey(answerQueuePrefix, attemptId);
}

export interface DeviceCopy {
  answers: QueuedAnswer[];
  marks: QueuedMark[];
  schoolId?: string;
  attemptId?: string;
  membershipId?: string;
  writerEpoch?: number;
  versionIds?: string[];
  questionIds?: string[];
  baseAnswers?: Answer[];
  // The revision the base was read at.
  baseRevision?: number;
  baseMarked?: number[];
  unresolved?: ConflictScope | null;
  unconfirmed?: QueuedAnswer[];
  unconfirmedMarks?: QueuedMark[];
  // Items whose queued answer is uncommitted typing, each with the answer last given before it.
  typing?: QueuedAnswer[];
  // Written once no save of an earlier run of this device could still land (one of this run's
  // saves was accepted, or it took the test over): the service's changes since are then its own.
  fenced?: boolean;
  // Answers to questions the paper no longer has, until the student has seen them.
  notKept?: NotKeptAnswer[];
}

export interface CopyOwner {
  schoolId: string;
  attemptId: string;
  membershipId: string | null;
}

// Null when there is nothing to keep: the key is then removed instead.
export function buildDeviceCopy(
  queue: AnswerQueue,
  view: AttemptRecord,
  owner: CopyOwner,
  conflicts: ConflictSet | null,
  scope: ConflictScope | null,
  own?: OwnSends,
  typing?: ReadonlyMap<number, Answer>,
  notKept: readonly NotKeptAnswer[] = [],
): DeviceCopy | null {
  const answers = [...localAnswers(queue)]
    .sort((a, b) => a[0] - b[0])
    .map(([itemIndex, answer]) => ({ itemIndex, answer }));
  const marks = [...localMarks(queue)]
    .sort((a, b) => a[0] - b[0])
    .map(([itemIndex, counted]) => ({ itemIndex, counted }));
  if (answers.length === 0 && marks.length === 0 && notKept.length === 0) return null;
  const copy: DeviceCopy = { answers, marks, schoolId: owner.schoolId, attemptId: owner.attemptId };
  if (owner.membershipId !== null) copy.membershipId = owner.membershipId;
  copy.writerEpoch = view.writerEpoch;
  copy.versionIds = view.items.map((i) => i.versionId);
  copy.questionIds = view.items.map((i) => i.questionId);
  if (notKept.length > 0) copy.notKept = [...notKept];
  copy.baseAnswers = view.items.map((_, i) => view.answers[i] ?? null);
  copy.baseRevision = view.revision;
  copy.baseMarked = markedWithConflicts(view.countMarked, conflicts);
  copy.unresolved = scope;
  // The batch out counts as sent: it may land whatever becomes of this copy's later writes.
  const unconfirmed = [...(own?.answers ?? [])].flatMap(([itemIndex, list]) =>
    list.map((answer) => ({ itemIndex, answer })),
  );
  for (const a of queue.inFlight ?? []) {
    if (!unconfirmed.some((u) => u.itemIndex === a.itemIndex && answersEqual(u.answer, a.answer)))
      unconfirmed.push(a);
  }
  if (unconfirmed.length > 0) copy.unconfirmed = unconfirmed;
  const unconfirmedMarks = [...(own?.marks ?? [])].flatMap(([itemIndex, values]) =>
    values.map((counted) => ({ itemIndex, counted })),
  );
  for (const m of queue.inFlightMarks ?? []) {
    if (!unconfirmedMarks.some((u) => u.itemIndex === m.itemIndex && u.counted === m.counted))
      unconfirmedMarks.push(m);
  }
  if (unconfirmedMarks.length > 0) copy.unconfirmedMarks = unconfirmedMarks;
  if (typing && typing.size > 0) {
    copy.typing = [...typing]
      .sort((a, b) => a[0] - b[0])
      .map(([itemIndex, answer]) => ({ itemIndex, answer }));
  }
  return copy;
}

function isIndex(v: unknown): v is number {
  return Number.isInteger(v) && (v as number) >= 0;
}

function readEntries(v: unknown): QueuedAnswer[] | null {
  if (!Array.isArray(v)) return null;
  const out: QueuedAnswer[] = [];
  for (const e of v) {
    if (typeof e !== "object" || e === null) return null;
    const { itemIndex, answer } = e as Record<string, unknown>;
    const read = readAnswer(answer ?? null);
    if (!isIndex(itemIndex) || read === undefined) return null;
    out.push({ itemIndex, answer: read });
  }
  return out;
}

function readScope(v: unknown): ConflictScope | null | undefined {
  if (v === null || v === undefined) return null;
  if (typeof v !== "object") return undefined;
  const { answerIndexes, selectionGroups } = v as Record<string, unknown>;
  if (
    !Array.isArray(answerIndexes) ||
    !answerIndexes.every(isIndex) ||
    !Array.isArray(selectionGroups)
  )
    return undefined;
  const groups: ConflictScope["selectionGroups"] = [];
  for (const g of selectionGroups) {
    if (typeof g !== "object" || g === null) return undefined;
    const { sectionId, poolId, itemIndexes } = g as Record<string, unknown>;
    if (typeof sectionId !== "string" || (poolId !== null && typeof poolId !== "string"))
      return undefined;
    if (itemIndexes === undefined) groups.push({ sectionId, poolId });
    else if (Array.isArray(itemIndexes) && itemIndexes.every(isIndex))
      groups.push({ sectionId, poolId, itemIndexes });
    else return undefined;
  }
  return { answerIndexes, selectionGroups: groups };
}

// Null for anything damaged: a copy that cannot be read whole is not applied in part.
export function parseDeviceCopy(text: string): DeviceCopy | null {
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return null;
  }
  if (Array.isArray(raw)) {
    const answers = readEntries(raw);
    return answers ? { answers, marks: [] } : null;
  }
  if (typeof raw !== "object" || raw === null) return null;
  const v = raw as Record<string, unknown>;
  const answers = readEntries(v.answers ?? []);
  if (!answers) return null;
  const marks: QueuedMark[] = [];
  if (v.marks !== undefined) {
    if (!Array.isArray(v.marks)) return null;
    for (const m of v.marks) {
      if (typeof m !== "object" || m === null) return null;
      const { itemIndex, counted } = m as Record<string, unknown>;
      if (!isIndex(itemIndex) || typeof counted !== "boolean") return null;
      marks.push({ itemIndex, counted });
    }
  }
  const copy: DeviceCopy = { answers, marks };
  for (const field of ["schoolId", "attemptId", "membershipId"] as const) {
    if (v[field] === undefined || v[field] === null) continue;
    if (typeof v[field] !== "string") return null;
    copy[field] = v[field];
  }
  if (v.writerEpoch !== undefined && v.writerEpoch !== null) {
    if (!Number.isInteger(v.writerEpoch)) return null;
    copy.writerEpoch = v.writerEpoch as number;
  }
  for (const field of ["versionIds", "questionIds"] as const) {
    const ids = v[field];
    if (ids === undefined || ids === null) continue;
    if (!Array.isArray(ids) || !ids.every((id) => typeof id === "string")) return null;
    copy[field] = ids as string[];
  }
  if (v.notKept !== undefined && v.notKept !== null) {
    const notKept = readNotKept(v.notKept);
    if (!notKept) return null;
    copy.notKept = notKept;
  }
  if (v.baseAnswers !== undefined && v.baseAnswers !== null) {
    if (!Array.isArray(v.baseAnswers)) return null;
    const base: Answer[] = [];
    for (const a of v.baseAnswers) {
      const read = readAnswer(a);
      if (read === undefined) return null;
      base.push(read);
    }
    copy.baseAnswers = base;
  }
  if (v.baseRevision !== undefined && v.baseRevision !== null) {
    if (!Number.isInteger(v.baseRevision)) return null;
    copy.baseRevision = v.baseRevision as number;
  }
  if (v.baseMarked !== undefined && v.baseMarked !== null) {
    if (!Array.isArray(v.baseMarked) || !v.baseMarked.every(isIndex)) return null;
    copy.baseMarked = v.baseMarked as number[];
  }
  if (v.unconfirmed !== undefined) {
    const sent = readEntries(v.unconfirmed);
    if (!sent) return null;
    copy.unconfirmed = sent;
  }
  if (Array.isArray(v.unconfirmedMarks)) {
    copy.unconfirmedMarks = (v.unconfirmedMarks as unknown[]).flatMap((m) => {
      const { itemIndex, counted } = (m ?? {}) as Record<string, unknown>;
      return isIndex(itemIndex) && typeof counted === "boolean" ? [{ itemIndex, counted }] : [];
    });
  }
  if (v.typing !== undefined) {
    const typing = readEntries(v.typing);
    if (!typing) return null;
    copy.typing = typing;
  }
  if (v.fenced === true) copy.fenced = true;
  const scope = readScope(v.unresolved);
  if (scope === undefined) return null;
  copy.unresolved = scope;
  return copy;
}

function readNotKept(v: unknown): NotKeptAnswer[] | null {
  if (!Array.isArray(v)) return null;
  const out: NotKeptAnswer[] = [];
  for (const e of v) {
    if (typeof e !== "object" || e === null) return null;
    const { itemIndex, question, answer } = e as Record<string, unknown>;
    const read = readAnswer(answer ?? null);
    if ((itemIndex !== null && !isIndex(itemIndex)) || read === undefined) return null;
    const q = typeof question === "object" && question !== null ? (question as Question) : null;
    out.push({ itemIndex, question: q, answer: read });
  }
  return out;
}

// A copy applies only to the attempt, school and membership that wrote it. A copy naming a
// membership never applies to a session without one, so answers kept through a sign-out come
// back only for the same student. (Its positions are checked once it is aligned to the paper.)
export function copyApplies(copy: DeviceCopy, owner: CopyOwner, view: AttemptRecord): boolean {
  if (copy.attemptId !== undefined && copy.attemptId !== owner.attemptId) return false;
  if (copy.schoolId !== undefined && copy.schoolId !== owner.schoolId) return false;
  if (copy.membershipId !== undefined && copy.membershipId !== owner.membershipId) return false;
  const n = view.items.length;
  return copy.answers.every((a) => a.itemIndex < n) && copy.marks.every((m) => m.itemIndex < n);
}

/**
 * The copy in the positions of the paper as it is now: a question that got a new version or
 * was removed since the copy was written takes none of the copy's answers; those come back as
 * answers that could not be kept. The rest keep their answers wherever their questions moved.
 */
export function alignCopy(copy: DeviceCopy, view: AttemptRecord): DeviceCopy {
  if (copy.versionIds === undefined) return copy;
  const ids = copy.versionIds.map((versionId, i) => ({
    versionId,
    questionId: copy.questionIds?.[i],
  }));
  const map = mapItems(ids, view.items);
  if (!map) return copy;
  const placed = new Set(map.filter((j): j is number => j !== null));
  const notKept = (copy.notKept ?? []).map((n) => ({
    ...n,
    itemIndex: n.itemIndex === null ? null : (map[n.itemIndex] ?? null),
  }));
  for (const a of copy.answers) {
    if ((map[a.itemIndex] ?? null) !== null) continue;
    notKept.push({
      itemIndex: sameQuestionAt(copy.questionIds?.[a.itemIndex], view.items),
      question: null,
      answer: a.answer,
    });
  }
  const aligned: DeviceCopy = {
    ...copy,
    answers: remapAnswers(copy.answers, map),
    marks: remapMarks(copy.marks, map),
    versionIds: view.items.map((i) => i.versionId),
    questionIds: view.items.map((i) => i.questionId),
  };
  if (copy.baseAnswers) {
    const base = view.items.map((_, j) => view.answers[j] ?? null);
    map.forEach((j, i) => {
      if (j !== null && i < copy.baseAnswers!.length) base[j] = copy.baseAnswers![i]!;
    });
    aligned.baseAnswers = base;
  }
  if (copy.baseMarked) {
    const marked = new Set(remapIndexes(copy.baseMarked, map));
    for (const j of view.countMarked) if (!placed.has(j)) marked.add(j);
    aligned.baseMarked = [...marked].sort((a, b) => a - b);
  }
  if (copy.unresolved) {
    // As in the open player: a choice between marks of a group that lost a question no longer
    // means what it did. It is dropped, and the group's base is what the service holds now.
    const gone = copy.unresolved.selectionGroups.filter((g) =>
      g.itemIndexes?.some((i) => (map[i] ?? null) === null),
    );
    aligned.unresolved = {
      answerIndexes: remapIndexes(copy.unresolved.answerIndexes, map),
      selectionGroups: copy.unresolved.selectionGroups
        .filter((g) => !gone.includes(g))
        .map((g) => (g.itemIndexes ? { ...g, itemIndexes: remapIndexes(g.itemIndexes, map) } : g)),
    };
    if (aligned.baseMarked && gone.length > 0) {
      const marked = new Set(aligned.baseMarked);
      for (const j of remapIndexes(
        gone.flatMap((g) => g.itemIndexes ?? []),
        map,
      )) {
        if (view.countMarked.includes(j)) marked.add(j);
        else marked.delete(j);
      }
      aligned.baseMarked = [...marked].sort((a, b) => a - b);
    }
  }
  if (copy.unconfirmed) aligned.unconfirmed = remapAnswers(copy.unconfirmed, map);
  if (copy.unconfirmedMarks) aligned.unconfirmedMarks = remapMarks(copy.unconfirmedMarks, map);
  if (copy.typing) aligned.typing = remapAnswers(copy.typing, map);
  if (notKept.length > 0) aligned.notKept = notKept;
  return aligned;
}
