import { TEST_INSTRUCTIONS_MAX, TEST_TITLE_MAX } from "../../core/service/catalogue/limits";
import type { StudentAssignment } from "../../core/service/catalogue/student";
import type { AttemptLedger } from "../../core/service/catalogue/teacherResults";
import type { ClassTestSource } from "../attempts/state";
import { isRecord, json, refusal, type DemoReply } from "../http";
import { isIsoTime } from "../dates";
import { paperOf, papersOf } from "../papers/state";
import { isStaff, memberOf, studentOnly, type RouteContext } from "../routes/route";
import type { DemoMembership } from "../world/types";
import type { DemoWorld } from "../world/world";
import { activeStudentsOf, classroomOf, teaches } from "../classes/state";
import {
  ADJUSTMENT_REASONS,
  assignmentsOf,
  attemptsLeft,
  closesAtFor,
  copy,
  entryOf,
  ledgerAttempts,
  MAX_EXTENSION_MINUTES,
  MAX_RETAKES,
  mayPrepare,
  mayRead,
  VOID_REASONS,
  type AssignmentEntry,
} from "./state";
import { expectedRevisionOf, revisionConflict, revisionRefusal } from "../revision";

const isWhole = (v: unknown, min: number, max: number): v is number =>
  Number.isInteger(v) && (v as number) >= min && (v as number) <= max;

// Teachers see the class tests of the classes they teach; administrators see every one.
export function list(ctx: RouteContext): DemoReply {
  const member = memberOf(ctx);
  if (!isStaff(member)) return refusal(403, "PERMISSION_DENIED");
  const entries = assignmentsOf(ctx.world).entries.filter((e) => mayRead(ctx.world, member, e));
  return json(200, { assignments: entries.map(copy) });
}

export function create(ctx: RouteContext): DemoReply {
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
  if (title === "" || title.length > TEST_TITLE_MAX) bad.push("title");
  if (instructions === null || instructions.length > TEST_INSTRUCTIONS_MAX)
    bad.push("instructions");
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

export function setRecipients(ctx: RouteContext): DemoReply {
  const found = target(ctx, (w, m, e) => mayPrepare(w, m, e.record.classroomId));
  if (isReply(found)) return found;
  const record = found.record;
  if (record.state !== "draft") return refusal(409, "ASSIGNMENT_NOT_DRAFT");
  const wrongRevision = revisionRefusal(expectedRevisionOf(ctx.body), record.revision);
  if (wrongRevision) return wrongRevision;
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

export function publish(ctx: RouteContext): DemoReply {
  const found = target(ctx, (w, m, e) => mayPrepare(w, m, e.record.classroomId));
  if (isReply(found)) return found;
  const record = found.record;
  if (record.state !== "draft") return refusal(409, "ASSIGNMENT_NOT_DRAFT");
  const wrongRevision = revisionRefusal(expectedRevisionOf(ctx.body), record.revision);
  if (wrongRevision) return wrongRevision;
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

// Finds the class test a write names, or the refusal: unknown (404), another class's (403).
function target(
  ctx: RouteContext,
  allowed: (world: DemoWorld, m: DemoMembership, e: AssignmentEntry) => boolean,
): AssignmentEntry | DemoReply {
  const member = memberOf(ctx);
  if (!isStaff(member)) return refusal(403, "PERMISSION_DENIED");
  const entry = entryOf(assignmentsOf(ctx.world), ctx.params.assignmentId ?? "");
  if (!entry) return refusal(404, "NOT_FOUND");
  return allowed(ctx.world, member, entry) ? entry : refusal(403, "PERMISSION_DENIED");
}

function isReply(v: AssignmentEntry | DemoReply): v is DemoReply {
  return "status" in v;
}

const MINUTE = 60000;

function ledgerOf(world: DemoWorld, entry: AssignmentEntry): AttemptLedger {
  return {
    assignmentId: entry.record.id,
    revision: entry.ledgerRevision,
    rows: entry.record.recipients.map((r) => ({
      membershipId: r.membershipId,
      attemptLimit: entry.record.attemptLimit,
      retakeGrants: entry.retakeGrants.get(r.membershipId) ?? 0,
      attempts: ledgerAttempts(world, entry, r.membershipId),
    })),
  };
}

// The ledger exists once a class test is published. Reading it is for the class's teachers and
// the administrators; changing it only for the class's own teachers.
function published(
  ctx: RouteContext,
  allowed: (world: DemoWorld, entry: AssignmentEntry) => boolean,
): AssignmentEntry | DemoReply {
  const member = memberOf(ctx);
  const entry = entryOf(assignmentsOf(ctx.world), ctx.params.assignmentId ?? "");
  if (member.role === "student") return refusal(403, "PERMISSION_DENIED");
  if (!entry) return refusal(404, "NOT_FOUND");
  if (!allowed(ctx.world, entry)) return refusal(403, "PERMISSION_DENIED");
  return entry.record.state === "published" ? entry : refusal(404, "NOT_FOUND");
}

const teacherOfClass = (ctx: RouteContext) => (world: DemoWorld, entry: AssignmentEntry) =>
  teaches(world, memberOf(ctx), entry.record.classroomId);

function record(
  ctx: RouteContext,
  action: "extend" | "retake" | "void",
  membershipId: string,
  reason: string,
  extra: { attemptId?: string; minutes?: number } = {},
): void {
  assignmentsOf(ctx.world).adjustments.push({
    at: new Date(ctx.world.attempts.serverNow()).toISOString(),
    byMembershipId: memberOf(ctx).membershipId,
    action,
    membershipId,
    attemptId: extra.attemptId ?? null,
    minutes: extra.minutes ?? null,
    reason,
  });
}

export function extend(ctx: RouteContext): DemoReply {
  const found = published(ctx, teacherOfClass(ctx));
  if (isReply(found)) return found;
  const body = isRecord(ctx.body) ? ctx.body : {};
  const expected = expectedRevisionOf(body);
  const minutes = body.extensionMinutes;
  const recipient = found.record.recipients.find((r) => r.membershipId === body.membershipId);
  const bad: string[] = [];
  if (expected === null) bad.push("expectedRevision");
  if (!recipient) bad.push("membershipId");
  if (
    !Number.isInteger(minutes) ||
    (minutes as number) < 0 ||
    (minutes as number) > MAX_EXTENSION_MINUTES
  )
    bad.push("extensionMinutes");
  if (!(ADJUSTMENT_REASONS as readonly unknown[]).includes(body.reason)) bad.push("reason");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  if (expected !== found.record.revision) return revisionConflict();

  recipient!.extensionMinutes = minutes as number;
  found.record.revision += 1;
  // An attempt already running keeps its time limit; only the close time that may cut it moves.
  const closes = closesAtFor(found, recipient!.membershipId);
  for (const a of ledgerAttempts(ctx.world, found, recipient!.membershipId)) {
    const stored = ctx.world.attempts.attempts.get(a.attemptId);
    if (!stored || stored.record.state !== "in_progress") continue;
    const limit =
      Date.parse(a.startedAt) + (found.record.durationMinutes + recipient!.extraMinutes) * MINUTE;
    stored.record.expiresAt = new Date(Math.min(limit, closes)).toISOString();
  }
  record(ctx, "extend", recipient!.membershipId, body.reason as string, {
    minutes: minutes as number,
  });
  return json(200, copy(found));
}

export function retake(ctx: RouteContext): DemoReply {
  const found = published(ctx, teacherOfClass(ctx));
  if (isReply(found)) return found;
  const body = isRecord(ctx.body) ? ctx.body : {};
  const expected = expectedRevisionOf(body);
  const membershipId = body.membershipId;
  const isRecipient = found.record.recipients.some((r) => r.membershipId === membershipId);
  const bad: string[] = [];
  if (expected === null) bad.push("expectedRevision");
  if (!isRecipient) bad.push("membershipId");
  if (!(ADJUSTMENT_REASONS as readonly unknown[]).includes(body.reason)) bad.push("reason");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  if (expected !== found.ledgerRevision) return revisionConflict();
  const id = membershipId as string;
  const { left, open } = attemptsLeft(ctx.world, found, id);
  if (left > 0 || open) return refusal(409, "RETAKE_NOT_ALLOWED");
  const grants = found.retakeGrants.get(id) ?? 0;
  if (grants >= MAX_RETAKES) return refusal(409, "RETAKE_LIMIT_REACHED");
  found.retakeGrants.set(id, grants + 1);
  found.ledgerRevision += 1;
  record(ctx, "retake", id, body.reason as string);
  return json(200, ledgerOf(ctx.world, found));
}

export function voidAttempt(ctx: RouteContext): DemoReply {
  const found = published(ctx, teacherOfClass(ctx));
  if (isReply(found)) return found;
  const body = isRecord(ctx.body) ? ctx.body : {};
  const attemptId = ctx.params.attemptId ?? "";
  const owner = found.record.recipients.find((r) =>
    ledgerAttempts(ctx.world, found, r.membershipId).some((a) => a.attemptId === attemptId),
  );
  if (!owner) return refusal(404, "NOT_FOUND");
  if (!(VOID_REASONS as readonly unknown[]).includes(body.reason))
    return refusal(400, "VALIDATION_FAILED", ["reason"]);
  if (found.voids.has(attemptId)) return refusal(409, "ATTEMPT_ALREADY_VOID");
  const attempt = ledgerAttempts(ctx.world, found, owner.membershipId).find(
    (a) => a.attemptId === attemptId,
  )!;
  if (attempt.state === "in_progress") return refusal(409, "ATTEMPT_NOT_CLOSED");
  found.voids.set(attemptId, body.reason as (typeof VOID_REASONS)[number]);
  found.ledgerRevision += 1;
  record(ctx, "void", owner.membershipId, body.reason as string, { attemptId });
  return json(200, ledgerOf(ctx.world, found));
}

export function read(ctx: RouteContext): DemoReply {
  const found = target(ctx, mayRead);
  return isReply(found) ? found : json(200, copy(found));
}

export function readLedger(ctx: RouteContext): DemoReply {
  const found = published(ctx, (world, entry) => mayRead(world, memberOf(ctx), entry));
  return isReply(found) ? found : json(200, ledgerOf(ctx.world, found));
}

// A class test as its student sees it: their own close time, attempts and retakes.
function summary(
  world: DemoWorld,
  entry: AssignmentEntry,
  membershipId: string,
): StudentAssignment {
  const a = entry.record;
  const now = world.attempts.serverNow();
  const closesAt = closesAtFor(entry, membershipId);
  const { attempts } = attemptsLeft(world, entry, membershipId);
  const recipient = a.recipients.find((r) => r.membershipId === membershipId);
  const window: StudentAssignment["window"] =
    a.state === "cancelled"
      ? "cancelled"
      : now < Date.parse(a.opensAt)
        ? "not_open"
        : now >= closesAt
          ? "closed"
          : "open";
  const paper = paperOf(papersOf(world), a.paperId);
  return {
    id: a.id,
    title: a.title,
    instructions: a.instructions,
    opensAt: a.opensAt,
    closesAt: new Date(closesAt).toISOString(),
    durationMinutes: a.durationMinutes,
    extraMinutes: recipient?.extraMinutes ?? 0,
    attemptLimit: a.attemptLimit + (entry.retakeGrants.get(membershipId) ?? 0),
    attemptsUsed: attempts.filter((x) => x.validity === "valid").length,
    openAttemptId: attempts.find((x) => x.state === "in_progress")?.attemptId ?? null,
    items: paper?.summary.items.length ?? 0,
    window,
    boardRehearsal: a.boardRehearsal,
    heldSolutions: a.heldSolutions,
    serverTime: new Date(now).toISOString(),
  };
}

// Drafts stay with the teacher; a student sees what was published (or later cancelled) to them.
function visibleTo(entry: AssignmentEntry, membershipId: string): boolean {
  return (
    entry.record.state !== "draft" &&
    entry.record.recipients.some((r) => r.membershipId === membershipId)
  );
}

export const myAssignments = studentOnly(({ world }, membershipId) =>
  json(200, {
    assignments: assignmentsOf(world)
      .entries.filter((e) => visibleTo(e, membershipId))
      .map((e) => summary(world, e, membershipId)),
  }),
);

export const myAssignment = studentOnly(({ world, params }, membershipId) => {
  const entry = assignmentsOf(world).entries.find((e) => e.record.id === params.assignmentId);
  return entry && visibleTo(entry, membershipId)
    ? json(200, summary(world, entry, membershipId))
    : refusal(404, "NOT_FOUND");
});

// Class tests for the attempt service come from the school's assignments: a student may start
// one only when it is published to them, with their own close time, extra time and retakes.
export function classTestSource(world: DemoWorld): ClassTestSource {
  return (_schoolId, assignmentId, membershipId) => {
    const entry = entryOf(assignmentsOf(world), assignmentId);
    if (!entry || entry.record.state === "draft") return null;
    const recipient = entry.record.recipients.find((r) => r.membershipId === membershipId);
    const paper = paperOf(papersOf(world), entry.record.paperId);
    if (!recipient || !paper) return null;
    return {
      opensAt: entry.record.opensAt,
      closesAt: new Date(closesAtFor(entry, membershipId)).toISOString(),
      cancelled: entry.record.state === "cancelled",
      durationMinutes: entry.record.durationMinutes,
      extraMinutes: recipient.extraMinutes,
      attemptLimit: entry.record.attemptLimit + (entry.retakeGrants.get(membershipId) ?? 0),
      sections: paper.sections,
      choiceGroups: paper.choiceGroups,
      questions: paper.questions,
      counts: (attemptId) => !entry.voids.has(attemptId),
    };
  };
}

export function connectClassTests(world: DemoWorld): void {
  world.attempts.classTests = classTestSource(world);
}
