import { answersEqual } from "../../shared/model/answers";
import type { OwnSends } from "../sync/conflicts";
import type { DeviceCopy } from "../sync/deviceCopy";
import * as Q from "../sync/queue";
import type { Held } from "./held";
import { adopt, discardDrafts, otherWriterSince, withConflicts } from "./held";

// What a device copy kept from an earlier run brings back to an attempt just read from the
// service: answers and marks still to send, drafts, answers the paper lost, and the conflicts
// they meet. `own`: the copy's unconfirmed sends, as the session's log now holds them.
export interface CopyContext {
  classTest: boolean;
  writerGranted: boolean;
  own: OwnSends;
}

export function fromCopy(
  h: Held,
  copy: DeviceCopy,
  { classTest, writerGranted, own }: CopyContext,
): { held: Held; leaseLost: boolean } {
  let next: Held = { ...h, notKept: [...(copy.notKept ?? [])] };
  // What the service already holds needs no sending; staged, it would later read as this
  // device's change against anything written over it since.
  // Unless a send of another value is still unconfirmed: landing later, it would stand unseen.
  const held = h.view.attempt;
  const overtaken = overtakenByOwnSaves(h, copy, classTest);
  const mayLand = (a: Q.QueuedAnswer) =>
    (copy.unconfirmed ?? []).some(
      (u) => u.itemIndex === a.itemIndex && !answersEqual(u.answer, a.answer),
    );
  const markMayLand = (m: Q.QueuedMark) =>
    (copy.unconfirmedMarks ?? []).some(
      (u) => u.itemIndex === m.itemIndex && u.counted !== m.counted,
    );
  const answers = copy.answers.filter(
    (a) =>
      (mayLand(a) || !answersEqual(a.answer, held.answers[a.itemIndex] ?? null)) &&
      !overtaken.answers.has(a.itemIndex),
  );
  const differs = copy.marks.filter(
    (m) =>
      (markMayLand(m) || held.countMarked.includes(m.itemIndex) !== m.counted) &&
      !overtaken.marks.has(m.itemIndex),
  );
  // A choice group is judged as a whole: next to a mark still to send, the group's other marks
  // are the device's side too, even those the service happens to hold already.
  const groupOf = (i: number) => held.choiceGroups.find((g) => g.itemIndexes.includes(i));
  const sending = new Set(differs.map((m) => groupOf(m.itemIndex)));
  sending.delete(undefined);
  const marks = copy.marks.filter(
    (m) =>
      differs.includes(m) ||
      (!overtaken.marks.has(m.itemIndex) && sending.has(groupOf(m.itemIndex))),
  );
  let queue = next.queue;
  for (const a of answers) queue = Q.stageAnswer(queue, a.itemIndex, a.answer);
  for (const m of marks) queue = Q.stageMark(queue, m.itemIndex, m.counted);
  const typing = new Map(next.typing);
  for (const t of copy.typing ?? []) {
    if (answers.some((a) => a.itemIndex === t.itemIndex)) typing.set(t.itemIndex, t.answer);
  }
  next = { ...next, queue, typing };
  // A stored grant naming the service's epoch now is this device's own takeover since the copy
  // was written: it holds the lease, whatever older epoch the copy names.
  const leaseChanged =
    classTest &&
    !writerGranted &&
    copy.writerEpoch !== undefined &&
    copy.writerEpoch !== held.writerEpoch;
  if (leaseChanged) {
    const base = copy.baseAnswers;
    next = discardDrafts(next, (i) =>
      base && i < base.length ? base[i]! : (next.view.attempt.answers[i] ?? null),
    );
  }
  next = withConflicts(next, {
    server: next.view.attempt,
    baseAnswers: copy.baseAnswers ?? null,
    baseMarked: copy.baseMarked ?? null,
    scope: copy.unresolved ?? null,
    own,
    otherWriter: otherWriterSince(
      classTest,
      { writerEpoch: copy.writerEpoch, revision: copy.baseRevision },
      next.view.attempt,
    ),
  });
  next = adopt(next, next.view);
  if (leaseChanged && copy.writerEpoch !== undefined) {
    next = adopt(next, next.view, copy.writerEpoch);
    return { held: { ...next, queue: Q.fail(next.queue, "lease_lost") }, leaseLost: true };
  }
  return { held: next, leaseLost: false };
}

// A class test whose epoch is still the copy's has had no other writer since the copy was
// written, so a service value that is neither the copy's base nor one of its unconfirmed sends
// is a later save of this device's, sent while the copy could not be written: the copy's entry
// is stale, not in conflict. Items a conflict left open before the restart stay as they are.
function overtakenByOwnSaves(
  h: Held,
  copy: DeviceCopy,
  classTest: boolean,
): { answers: Set<number>; marks: Set<number> } {
  const stale = { answers: new Set<number>(), marks: new Set<number>() };
  const server = h.view.attempt;
  const base = copy.baseAnswers;
  // A copy written before its run had shut out the saves of earlier runs cannot tell their late
  // arrival from its own later save; the student is asked then (nothing is dropped unasked).
  // Unless two saves landed since its base: a late save of an earlier run expected at most that
  // base, so it can only have been the first, and the last one is this device's newer save.
  const shutOut =
    copy.fenced === true ||
    (copy.baseRevision !== undefined && server.revision >= copy.baseRevision + 2);
  if (!classTest || copy.writerEpoch !== server.writerEpoch || !base || !shutOut) return stale;
  const scope = copy.unresolved;
  const sent = (i: number) =>
    (copy.unconfirmed ?? []).filter((u) => u.itemIndex === i).map((u) => u.answer);
  for (const a of copy.answers) {
    const i = a.itemIndex;
    const v = server.answers[i] ?? null;
    if (scope?.answerIndexes.includes(i) || i >= base.length) continue;
    if (answersEqual(base[i] ?? null, v) || sent(i).some((x) => answersEqual(x, v))) continue;
    stale.answers.add(i);
  }
  const baseMarked = copy.baseMarked ? new Set(copy.baseMarked) : null;
  if (!baseMarked) return stale;
  const serverMarked = new Set(server.countMarked);
  for (const group of server.choiceGroups) {
    if (
      scope?.selectionGroups.some(
        (g) => g.sectionId === group.sectionId && g.poolId === group.poolId,
      )
    )
      continue;
    const moved = group.itemIndexes.some(
      (i) =>
        serverMarked.has(i) !== baseMarked.has(i) &&
        !(copy.unconfirmedMarks ?? []).some(
          (m) => m.itemIndex === i && m.counted === serverMarked.has(i),
        ),
    );
    if (moved) for (const i of group.itemIndexes) stale.marks.add(i);
  }
  return stale;
}
