import { isValidAnswer, readAnswer } from "../../shared/model/answers";
import { checkMarkedSet } from "../../shared/model/choiceGroups";
import type { Answer } from "../../shared/model/types";
import { maxTextLength } from "../../shared/model/types";
import { isRecord, refusal, type DemoReply } from "../http";
import { expectedRevisionOf, missingRevision, revisionConflict } from "../revision";
import type { AttemptRecords, ClassTestTerms, StoredAttempt } from "./state";
import { clone, isIndexIn } from "./state";

// What the student's client asks of an attempt: read it, save answers, submit, take the writer's
// lease over, read the receipt, and start a class test. Each finds the caller's own attempt and
// closes it first if its time is up.

type Selection = { itemIndex: number; counted: boolean };

interface SaveRequest {
  expectedRevision: number;
  writerEpoch: unknown;
  responses: { itemIndex: number; answer: Answer | null | undefined }[];
  selections: Selection[];
}

function closedCode(a: StoredAttempt): DemoReply {
  return refusal(409, a.record.state === "expired" ? "DEADLINE_PASSED" : "ATTEMPT_CLOSED");
}

export function readAttempt(
  records: AttemptRecords,
  schoolId: string,
  attemptId: string,
  membershipId: string,
): DemoReply {
  const a = records.find(schoolId, attemptId, membershipId);
  if (!a) return refusal(404, "NOT_FOUND");
  records.expireIfDue(a);
  return { status: 200, body: records.view(a, false) };
}

// The request's shape, before any check against the attempt as it stands.
function readSave(body: unknown, a: StoredAttempt): SaveRequest | DemoReply {
  const r = a.record;
  const req = isRecord(body) ? body : {};
  const n = r.items.length;
  const expectedRevision = expectedRevisionOf(body);
  if (expectedRevision === null) return missingRevision();
  if (r.purpose === "assignment" && !Number.isInteger(req.writerEpoch)) {
    return refusal(400, "VALIDATION_FAILED", ["writerEpoch"]);
  }
  if (!Array.isArray(req.responses)) return refusal(400, "VALIDATION_FAILED", ["responses"]);
  const seen = new Set<number>();
  const responses: SaveRequest["responses"] = [];
  for (const entry of req.responses as unknown[]) {
    const e = (entry ?? {}) as Record<string, unknown>;
    if (!isIndexIn(e.itemIndex, n) || seen.has(e.itemIndex))
      return refusal(400, "VALIDATION_FAILED", ["responses"]);
    seen.add(e.itemIndex);
    responses.push({
      itemIndex: e.itemIndex,
      answer: readAnswer(e.answer === undefined ? null : e.answer),
    });
  }
  let selections: Selection[] = [];
  if (req.selections !== undefined) {
    if (!Array.isArray(req.selections)) return refusal(400, "VALIDATION_FAILED", ["selections"]);
    for (const s of req.selections as unknown[]) {
      const e = (s ?? {}) as Record<string, unknown>;
      if (!isIndexIn(e.itemIndex, n) || typeof e.counted !== "boolean") {
        return refusal(400, "VALIDATION_FAILED", ["selections"]);
      }
    }
    selections = req.selections as Selection[];
  }
  return { expectedRevision, writerEpoch: req.writerEpoch, responses, selections };
}

// All or nothing: a refused batch changes nothing. The lease is checked before the revision, so
// a device that lost it learns that rather than that it is behind.
export function saveResponses(
  records: AttemptRecords,
  schoolId: string,
  attemptId: string,
  membershipId: string,
  body: unknown,
): DemoReply {
  records.onSave?.(attemptId, body);
  const a = records.find(schoolId, attemptId, membershipId);
  if (!a) return refusal(404, "NOT_FOUND");
  records.expireIfDue(a);
  const r = a.record;
  if (r.state !== "in_progress") return closedCode(a);
  const req = readSave(body, a);
  if ("status" in req) return req;
  if (r.purpose === "assignment" && req.writerEpoch !== r.writerEpoch)
    return refusal(409, "WRITER_SUPERSEDED");
  if (req.expectedRevision !== r.revision) return revisionConflict();
  for (const p of req.responses) {
    const body = records.fullBody(a, p.itemIndex);
    const a1 = p.answer;
    const fits =
      a1 !== undefined &&
      (a1 === null || body.type === r.items[p.itemIndex]?.responseType) &&
      isValidAnswer(body, a1) &&
      !(a1?.kind === "text" && a1.text.length > maxTextLength);
    if (!fits) return refusal(422, "ANSWER_INVALID", ["responses"]);
  }
  const marked = new Set(r.countMarked);
  for (const s of req.selections) {
    if (!r.choiceGroups.some((g) => g.itemIndexes.includes(s.itemIndex)))
      return refusal(422, "COUNTED_SELECTION_INVALID");
    if (s.counted) marked.add(s.itemIndex);
    else marked.delete(s.itemIndex);
  }
  if (checkMarkedSet(r.choiceGroups, marked) !== null)
    return refusal(422, "COUNTED_SELECTION_INVALID");
  for (const p of req.responses) r.answers[p.itemIndex] = p.answer ?? null;
  r.countMarked = [...marked].sort((x, y) => x - y);
  r.revision += 1;
  return { status: 200, body: { revision: r.revision, acceptedAt: records.iso() } };
}

export function submitAttempt(
  records: AttemptRecords,
  schoolId: string,
  attemptId: string,
  membershipId: string,
): DemoReply {
  const a = records.find(schoolId, attemptId, membershipId);
  if (!a) return refusal(404, "NOT_FOUND");
  records.expireIfDue(a);
  if (a.record.state !== "in_progress") return closedCode(a);
  a.record.state = "submitted";
  a.record.closedAt = records.iso();
  a.receipt = records.receiptOf(a);
  return { status: 200, body: { attempt: clone(a.record), receipt: clone(a.receipt) } };
}

// The client's takeover acts only on ATTEMPT_CLOSED, so an expired attempt answers that too.
export function takeOverAttempt(
  records: AttemptRecords,
  schoolId: string,
  attemptId: string,
  membershipId: string,
): DemoReply {
  const a = records.find(schoolId, attemptId, membershipId);
  if (!a) return refusal(404, "NOT_FOUND");
  records.expireIfDue(a);
  if (a.record.state !== "in_progress") return refusal(409, "ATTEMPT_CLOSED");
  a.record.writerEpoch += 1;
  return { status: 200, body: records.view(a, true) };
}

export function readReceipt(
  records: AttemptRecords,
  schoolId: string,
  attemptId: string,
  membershipId: string,
): DemoReply {
  const a = records.find(schoolId, attemptId, membershipId);
  if (!a) return refusal(404, "NOT_FOUND");
  records.expireIfDue(a);
  if (!a.receipt) return refusal(409, "NOT_READY");
  return { status: 200, body: clone(a.receipt) };
}

function seedTerms(
  records: AttemptRecords,
  assignmentId: string,
  membershipId: string,
): ClassTestTerms | null {
  const asg = records.seed.assignments.find((x) => x.id === assignmentId);
  if (!asg || membershipId !== records.seed.membershipId) return null;
  return {
    ...asg,
    questions: asg.sections.flatMap((s) => s.questionIds).map((id) => records.question(id)),
    counts: () => true,
  };
}

// An attempt already open is handed back without the lease; the client opens it read-only and
// offers the takeover.
export function startClassTest(
  records: AttemptRecords,
  schoolId: string,
  assignmentId: string,
  membershipId: string,
): DemoReply {
  const asg =
    schoolId !== records.seed.schoolId
      ? null
      : records.classTests
        ? records.classTests(schoolId, assignmentId, membershipId)
        : seedTerms(records, assignmentId, membershipId);
  if (!asg) return refusal(404, "NOT_FOUND");
  const now = records.serverNow();
  if (asg.cancelled || now < Date.parse(asg.opensAt) || now >= Date.parse(asg.closesAt)) {
    return refusal(409, "ASSIGNMENT_NOT_OPEN");
  }
  const mine = [...records.attempts.values()].filter(
    (a) => a.record.assignmentId === assignmentId && a.membershipId === membershipId,
  );
  mine.forEach((a) => records.expireIfDue(a));
  const open = mine.find((a) => a.record.state === "in_progress");
  if (open) return { status: 200, body: records.view(open, false) };
  const used = mine.filter((a) => asg.counts(a.record.id)).length;
  if (used >= asg.attemptLimit) return refusal(409, "ATTEMPT_LIMIT_REACHED");
  const closesAt = Date.parse(asg.closesAt);
  const duration = Math.min((asg.durationMinutes + asg.extraMinutes) * 60000, closesAt - now);
  const record = records.createAttempt({
    purpose: "assignment",
    assignmentId,
    questions: asg.questions,
    sections: asg.sections,
    choiceGroups: asg.choiceGroups,
    durationMs: duration,
    membershipId,
  });
  return { status: 201, body: records.view(records.attempts.get(record.id)!, true) };
}
