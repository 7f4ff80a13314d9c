import { isIsoTime, isRecord, json, refusal, type DemoReply } from "../http";
import { paperOf, papersOf } from "../papers/state";
import { memberOf, type DemoOperations, type RouteContext } from "../routes/route";
import { copy, expectedRevisionOf, isReply, isStaff, mayPrepare, mayRead, target } from "./access";
import { ledgerOperations } from "./ledger";
import { studentAssignmentOperations } from "./student";
import { activeStudentsOf, assignmentsOf, classroomOf, type AssignmentEntry } from "./state";

const TITLE_MAX = 120;
const INSTRUCTIONS_MAX = 2000;

const isWhole = (v: unknown, min: number, max: number): v is number =>
  Number.isInteger(v) && (v as number) >= min && (v as number) <= max;

// Teachers see the class tests of the classes they teach; administrators see every one.
function list(ctx: RouteContext): DemoReply {
  const member = memberOf(ctx);
  if (!isStaff(member)) return refusal(403, "PERMISSION_DENIED");
  const entries = assignmentsOf(ctx.world).entries.filter((e) => mayRead(ctx.world, member, e));
  return json(200, { assignments: entries.map(copy) });
}

function create(ctx: RouteContext): DemoReply {
  const { world, body } = ctx;
  const member = memberOf(ctx);
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["classroomId"]);
  const classroomId = typeof body.classroomId === "string" ? body.classroomId : "";
  const classroom = classroomOf(world, classroomId);
  if (!classroom) return refusal(400, "VALIDATION_FAILED", ["classroomId"]);
  if (!mayPrepare(world, member, classroom.id)) return refusal(403, "PERMISSION_DENIED");

  const title = typeof body.title === "string" ? body.title.trim() : "";
  const instructions = typeof body.instructions === "string" ? body.instructions.trim() : null;
  const bad: string[] = [];
  if (typeof body.paperId !== "string") bad.push("paperId");
  if (title === "" || title.length > TITLE_MAX) bad.push("title");
  if (instructions === null || instructions.length > INSTRUCTIONS_MAX) bad.push("instructions");
  if (!isIsoTime(body.opensAt)) bad.push("opensAt");
  if (!isIsoTime(body.closesAt)) bad.push("closesAt");
  if (!isWhole(body.durationMinutes, 1, 360)) bad.push("durationMinutes");
  if (!isWhole(body.attemptLimit, 1, 5)) bad.push("attemptLimit");
  if (typeof body.heldSolutions !== "boolean") bad.push("heldSolutions");
  if (typeof body.boardRehearsal !== "boolean") bad.push("boardRehearsal");
  if (
    !bad.includes("opensAt") &&
    !bad.includes("closesAt") &&
    Date.parse(body.closesAt as string) <= Date.parse(body.opensAt as string)
  )
    bad.push("closesAt");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);

  const paper = paperOf(papersOf(world), body.paperId as string);
  if (!paper) return refusal(400, "VALIDATION_FAILED", ["paperId"]);
  if (paper.summary.state !== "published") return refusal(409, "PAPER_NOT_PUBLISHED");

  const area = assignmentsOf(world);
  const entry: AssignmentEntry = {
    record: {
      id: world.newId("asg"),
      classroomId: classroom.id,
      paperId: paper.summary.id,
      title,
      instructions: instructions!,
      opensAt: new Date(Date.parse(body.opensAt as string)).toISOString(),
      closesAt: new Date(Date.parse(body.closesAt as string)).toISOString(),
      durationMinutes: body.durationMinutes as number,
      attemptLimit: body.attemptLimit as number,
      heldSolutions: body.heldSolutions as boolean,
      boardRehearsal: body.boardRehearsal as boolean,
      state: "draft",
      recipients: [],
      revision: 1,
      publishedAt: null,
      cancelledAt: null,
    },
    createdBy: member.membershipId,
    retakeGrants: new Map(),
    ledgerRevision: 1,
    voids: new Map(),
  };
  area.entries.push(entry);
  return json(201, copy(entry));
}

function setRecipients(ctx: RouteContext): DemoReply {
  const found = target(ctx, (w, m, e) => mayPrepare(w, m, e.record.classroomId));
  if (isReply(found)) return found;
  const record = found.record;
  if (record.state !== "draft") return refusal(409, "ASSIGNMENT_NOT_DRAFT");
  const expected = expectedRevisionOf(ctx.body);
  if (expected === null) return refusal(400, "VALIDATION_FAILED", ["expectedRevision"]);
  if (expected !== record.revision) return refusal(409, "REVISION_CONFLICT");
  const list = isRecord(ctx.body) ? ctx.body.recipients : undefined;
  const allowed = new Set(
    activeStudentsOf(ctx.world, record.classroomId).map((m) => m.membershipId),
  );
  const ids = Array.isArray(list)
    ? list.map((r) => (isRecord(r) && typeof r.membershipId === "string" ? r.membershipId : ""))
    : null;
  if (ids === null || ids.some((id) => !allowed.has(id)) || new Set(ids).size !== ids.length)
    return refusal(400, "VALIDATION_FAILED", ["recipients"]);
  record.recipients = ids.map(
    (membershipId) =>
      record.recipients.find((r) => r.membershipId === membershipId) ?? {
        membershipId,
        extraMinutes: 0,
        approvalRef: null,
        extensionMinutes: 0,
      },
  );
  record.revision += 1;
  return json(200, copy(found));
}

function publish(ctx: RouteContext): DemoReply {
  const found = target(ctx, (w, m, e) => mayPrepare(w, m, e.record.classroomId));
  if (isReply(found)) return found;
  const record = found.record;
  if (record.state !== "draft") return refusal(409, "ASSIGNMENT_NOT_DRAFT");
  const expected = expectedRevisionOf(ctx.body);
  if (expected === null) return refusal(400, "VALIDATION_FAILED", ["expectedRevision"]);
  if (expected !== record.revision) return refusal(409, "REVISION_CONFLICT");
  if (record.recipients.length === 0) return refusal(400, "VALIDATION_FAILED", ["recipients"]);
  const windowMinutes = (Date.parse(record.closesAt) - Date.parse(record.opensAt)) / 60000;
  if (windowMinutes < record.durationMinutes)
    return refusal(400, "VALIDATION_FAILED", ["closesAt"]);
  const paper = paperOf(papersOf(ctx.world), record.paperId);
  if (paper?.summary.state !== "published") return refusal(409, "PAPER_NOT_PUBLISHED");
  record.state = "published";
  record.publishedAt = new Date(ctx.world.attempts.serverNow()).toISOString();
  record.revision += 1;
  return json(200, copy(found));
}

export const assignmentOperations: DemoOperations = {
  "teacher.assignments": list,
  "schoolAdmin.assignments": list,
  "teacher.createAssignment": create,
  "teacher.assignment": (ctx) => {
    const found = target(ctx, mayRead);
    return isReply(found) ? found : json(200, copy(found));
  },
  "teacherRoster.setRecipients": setRecipients,
  "teacher.publishAssignment": publish,
  ...ledgerOperations,
  ...studentAssignmentOperations,
};
