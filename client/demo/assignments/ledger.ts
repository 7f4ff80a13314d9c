import type { AttemptLedger } from "../../core/service/catalogue/teacherResults";
import { isRecord, json, refusal, type DemoReply } from "../http";
import { memberOf, type DemoOperations, type RouteContext } from "../routes/route";
import type { DemoWorld } from "../world/world";
import { attemptsLeft, ledgerAttempts } from "./attempts";
import { copy, expectedRevisionOf, isReply, mayRead } from "./access";
import {
  ADJUSTMENT_REASONS,
  assignmentsOf,
  closesAtFor,
  entryOf,
  MAX_EXTENSION_MINUTES,
  MAX_RETAKES,
  teaches,
  VOID_REASONS,
  type AssignmentEntry,
} from "./state";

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

function extend(ctx: RouteContext): DemoReply {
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
  if (expected !== found.record.revision) return refusal(409, "REVISION_CONFLICT");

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

function retake(ctx: RouteContext): DemoReply {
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
  if (expected !== found.ledgerRevision) return refusal(409, "REVISION_CONFLICT");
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

function voidAttempt(ctx: RouteContext): DemoReply {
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

export const ledgerOperations: DemoOperations = {
  "teacherResults.attemptLedger": (ctx) => {
    const found = published(ctx, (world, entry) => mayRead(world, memberOf(ctx), entry));
    return isReply(found) ? found : json(200, ledgerOf(ctx.world, found));
  },
  "teacherResults.extendRecipient": extend,
  "teacherResults.grantRetake": retake,
  "teacherResults.voidAttempt": voidAttempt,
};
