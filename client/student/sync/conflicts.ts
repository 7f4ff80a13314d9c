import { answersEqual } from "../../shared/model/answers";
import { checkMarkedSet } from "../../shared/model/choiceGroups";
import type { Answer, ChoiceGroup } from "../../shared/model/types";
import type { AnswerQueue } from "./queue";
import { localAnswers, localMarks } from "./queue";
import type { AttemptRecord } from "../../core/service";

export interface AnswerConflict {
  itemIndex: number;
  deviceAnswer: Answer;
  serverAnswer: Answer;
}

export interface SelectionConflict {
  sectionId: string;
  poolId: string | null;
  itemIndexes: number[];
  deviceMarked: number[];
  serverMarked: number[];
}

export interface ConflictSet {
  answers: AnswerConflict[];
  selections: SelectionConflict[];
}

export interface ConflictScope {
  answerIndexes: number[];
  // With the group's items as they were then, so a group that has since lost one is known.
  selectionGroups: { sectionId: string; poolId: string | null; itemIndexes?: number[] }[];
}

export function conflictScope(conflicts: ConflictSet | null): ConflictScope | null {
  if (!conflicts) return null;
  return {
    answerIndexes: conflicts.answers.map((c) => c.itemIndex),
    selectionGroups: conflicts.selections.map((s) => ({
      sectionId: s.sectionId,
      poolId: s.poolId,
      itemIndexes: [...s.itemIndexes],
    })),
  };
}

function sameList(a: readonly number[], b: readonly number[]): boolean {
  return a.length === b.length && a.every((x, i) => x === b[i]);
}

function inScope(scope: ConflictScope | null, group: ChoiceGroup): boolean {
  return !!scope?.selectionGroups.some(
    (g) => g.sectionId === group.sectionId && g.poolId === group.poolId,
  );
}

// What this device sent without learning the outcome (a lost acknowledgement). A service value
// that equals one of them is this device's own change, not another writer's.
export interface OwnSends {
  answers: ReadonlyMap<number, readonly Answer[]>;
  marks: ReadonlyMap<number, readonly boolean[]>;
}

export const noOwnSends: OwnSends = { answers: new Map(), marks: new Map() };

export interface DetectInput {
  queue: AnswerQueue;
  server: AttemptRecord;
  baseAnswers: readonly Answer[] | null;
  baseMarked: readonly number[] | null;
  scope: ConflictScope | null;
  own?: OwnSends;
  // The service's changes can only be this device's own: a class test read under the writer
  // epoch this device holds (nobody else can write under it). Only conflicts already open stay.
  onlyWriter?: boolean;
  // Another device took the lease since the base was read and at least two writes landed since:
  // a send of this device's that got no reply may have landed and been written over, so for
  // items with such a send the base no longer shows the service left them alone.
  otherWriter?: boolean;
}

export function detectConflicts({
  queue,
  server,
  baseAnswers,
  baseMarked,
  scope,
  own = noOwnSends,
  onlyWriter = false,
  otherWriter = false,
}: DetectInput): ConflictSet | null {
  const answers: AnswerConflict[] = [];
  const scoped = new Set(scope?.answerIndexes ?? []);
  for (const [i, device] of [...localAnswers(queue)].sort((a, b) => a[0] - b[0])) {
    const s = server.answers[i] ?? null;
    const sent = own.answers.get(i) ?? [];
    const ownLanded = sent.some((a) => answersEqual(a, s));
    const baseHolds =
      baseAnswers !== null &&
      i < baseAnswers.length &&
      answersEqual(baseAnswers[i], s) &&
      !(otherWriter && sent.length > 0);
    const unchangedOnServer = onlyWriter || baseHolds || ownLanded;
    if ((!scoped.has(i) && unchangedOnServer) || answersEqual(device, s)) continue;
    answers.push({ itemIndex: i, deviceAnswer: device, serverAnswer: s });
  }
  const marks = localMarks(queue);
  const selections: SelectionConflict[] = [];
  const serverMarked = new Set(server.countMarked);
  const base = baseMarked ? new Set(baseMarked) : null;
  for (const group of server.choiceGroups) {
    if (!group.itemIndexes.some((i) => marks.has(i))) continue;
    const serverSide = group.itemIndexes.filter((i) => serverMarked.has(i));
    const withBase = group.itemIndexes.filter((i) => marks.get(i) ?? base?.has(i) ?? false);
    // A base read after the student's ticks may hold another device's tick beside them; a side
    // the group's rule refuses is not what the student chose, and could never be sent.
    const deviceSide = checkMarkedSet([group], withBase)
      ? group.itemIndexes.filter((i) => marks.get(i) === true)
      : withBase;
    // Unchanged when each item is as the base had it or as one of this device's unconfirmed
    // sends left it; sends of different values may each have landed, so items count one by one.
    // Without a base the service has just refused these marks: even the only writer is asked,
    // or its tick would vanish unseen.
    const unchangedOnServer =
      base !== null &&
      (onlyWriter ||
        group.itemIndexes.every((i) => {
          const sent = own.marks.get(i) ?? [];
          if (sent.includes(serverMarked.has(i))) return true;
          return serverMarked.has(i) === base.has(i) && !(otherWriter && sent.length > 0);
        }));
    if ((!inScope(scope, group) && unchangedOnServer) || sameList(deviceSide, serverSide)) continue;
    selections.push({
      sectionId: group.sectionId,
      poolId: group.poolId,
      itemIndexes: [...group.itemIndexes],
      deviceMarked: deviceSide,
      serverMarked: serverSide,
    });
  }
  return answers.length === 0 && selections.length === 0 ? null : { answers, selections };
}

// The marked list with every conflicting group replaced by the device's choice.
export function markedWithConflicts(
  marked: Iterable<number>,
  conflicts: ConflictSet | null,
): number[] {
  const set = new Set(marked);
  for (const s of conflicts?.selections ?? []) {
    for (const i of s.itemIndexes) set.delete(i);
    for (const i of s.deviceMarked) set.add(i);
  }
  return [...set].sort((a, b) => a - b);
}

// What the student sees after taking a view: the service's state with the device's queue on top.
export function adoptedState(
  record: AttemptRecord,
  queue: AnswerQueue,
  conflicts: ConflictSet | null,
): { answers: Answer[]; marked: number[] } {
  const answers = record.items.map((_, i) => record.answers[i] ?? null);
  for (const [i, a] of localAnswers(queue)) if (i >= 0 && i < answers.length) answers[i] = a;
  const marked = new Set(record.countMarked);
  for (const [i, counted] of localMarks(queue)) {
    if (counted) marked.add(i);
    else marked.delete(i);
  }
  return { answers, marked: markedWithConflicts(marked, conflicts) };
}
