import { answersEqual } from "../../shared/model/answers";
import { collectOrphans, newLedger, readCopy, removeCopy } from "../sync/copyStore";
import { alignCopy, copyApplies, deviceCopyKey, parseDeviceCopy } from "../sync/deviceCopy";
import type { DeviceCopy } from "../sync/deviceCopy";
import * as Q from "../sync/queue";
import type { SessionCore } from "./core";
import { otherWriterSince } from "./core";
import { persistSafely, rememberOpen, storeGrant } from "./persistence";
import { grantMatches, writerGrantKey } from "./records";
import { discardDrafts, withConflicts } from "./held";

// Opening an attempt: the writer grant, then what the device copy kept from an earlier run.
// False when the store could not be read (the player shows the failure with "Try again").
export async function startSession(s: SessionCore): Promise<boolean> {
  const { attempt } = s.view;
  if (s.isClassTest && s.inProgress) {
    if (s.view.writerGranted) {
      s.writerGranted = true;
      if (!(await storeGrant(s, s.view, "start")))
        s.grantToPersist = { view: s.view, source: "start" };
    } else {
      const read = await s.storeCall(() => s.deps.store.get(writerGrantKey(attempt.id)));
      if (!read.ok) return false;
      s.writerGranted = grantMatches(read.value, attempt, s.deps.schoolId, s.membershipId);
    }
  }
  if (s.inProgress && !(await restore(s))) return false;
  await rememberOpen(s);
  return true;
}

async function restore(s: SessionCore): Promise<boolean> {
  const key = deviceCopyKey(s.attemptId);
  const read = await readCopy(s.deps.store, key, s.caller);
  if (!read.ok) return false;
  const { text, parts } = read.value;
  s.copyLedger = newLedger(parts);
  // Parts a write cut short left behind; what they held is in no head, so in no copy.
  s.copyLedger.orphans = !(await collectOrphans(s.deps.store, key, s.attemptId, s.caller));
  if (text === null) return true;
  const parsed = parseDeviceCopy(text);
  const copy = parsed && alignCopy(parsed, s.view.attempt);
  const owner = { schoolId: s.deps.schoolId, attemptId: s.attemptId, membershipId: s.membershipId };
  if (!copy || !copyApplies(copy, owner, s.view.attempt)) {
    await removeCopy(s.deps.store, key, s.caller, s.attemptId, s.copyLedger);
    return true;
  }
  s.sent.restore(copy.unconfirmed ?? [], copy.unconfirmedMarks ?? []);
  s.held = { ...s.held, notKept: [...(copy.notKept ?? [])] };
  // What the service already holds needs no sending; staged, it would later read as this
  // device's change against anything written over it since.
  // Unless a send of another value is still unconfirmed: landing later, it would stand unseen.
  const held = s.view.attempt;
  const overtaken = overtakenByOwnSaves(s, copy);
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
  for (const a of answers) s.queue = Q.stageAnswer(s.queue, a.itemIndex, a.answer);
  for (const m of marks) s.queue = Q.stageMark(s.queue, m.itemIndex, m.counted);
  const typing = new Map(s.typing);
  for (const t of copy.typing ?? []) {
    if (answers.some((a) => a.itemIndex === t.itemIndex)) typing.set(t.itemIndex, t.answer);
  }
  s.held = { ...s.held, typing };
  // A stored grant naming the service's epoch now is this device's own takeover since the copy
  // was written: it holds the lease, whatever older epoch the copy names.
  const leaseChanged =
    s.isClassTest &&
    !s.writerGranted &&
    copy.writerEpoch !== undefined &&
    copy.writerEpoch !== s.view.attempt.writerEpoch;
  if (leaseChanged) {
    const base = copy.baseAnswers;
    s.held = discardDrafts(s.held, (i) =>
      base && i < base.length ? base[i]! : (s.view.attempt.answers[i] ?? null),
    );
  }
  s.held = withConflicts(s.held, {
    server: s.view.attempt,
    baseAnswers: copy.baseAnswers ?? null,
    baseMarked: copy.baseMarked ?? null,
    scope: copy.unresolved ?? null,
    own: s.sent.view(),
    otherWriter: otherWriterSince(
      s.isClassTest,
      { writerEpoch: copy.writerEpoch, revision: copy.baseRevision },
      s.view.attempt,
    ),
  });
  s.adopt(s.view);
  if (leaseChanged && copy.writerEpoch !== undefined) {
    s.adopt(s.view, copy.writerEpoch);
    s.queue = Q.fail(s.queue, "lease_lost");
    s.writerGranted = false;
  }
  await persistSafely(s);
  return true;
}

// A class test whose epoch is still the copy's has had no other writer since the copy was
// written, so a service value that is neither the copy's base nor one of its unconfirmed sends
// is a later save of this device's, sent while the copy could not be written: the copy's entry
// is stale, not in conflict. Items a conflict left open before the restart stay as they are.
function overtakenByOwnSaves(
  s: SessionCore,
  copy: DeviceCopy,
): { answers: Set<number>; marks: Set<number> } {
  const stale = { answers: new Set<number>(), marks: new Set<number>() };
  const server = s.view.attempt;
  const base = copy.baseAnswers;
  // A copy written before its run had shut out the saves of earlier runs cannot tell their late
  // arrival from its own later save; the student is asked then (nothing is dropped unasked).
  // Unless two saves landed since its base: a late save of an earlier run expected at most that
  // base, so it can only have been the first, and the last one is this device's newer save.
  const shutOut =
    copy.fenced === true ||
    (copy.baseRevision !== undefined && server.revision >= copy.baseRevision + 2);
  if (!s.isClassTest || copy.writerEpoch !== server.writerEpoch || !base || !shutOut) return stale;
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
