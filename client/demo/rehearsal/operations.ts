import { isAnswered } from "../../shared/model/answers";
import type { AttemptRecord } from "../../core/service";
import type { RehearsalBlock, RehearsalState } from "../../core/service/catalogue/rehearsal";
import { done, isRecord, json, refusal, refused, type DemoReply, type Outcome } from "../http";
import { memberOf, type RouteContext } from "../routes/route";
import type { DemoWorld } from "../world/world";
import { isRehearsal, ownAttempt, previewEndsAt, rehearsalsOf, type BlockSubmit } from "./state";

const answerText = (attempt: AttemptRecord, index: number) =>
  JSON.stringify(attempt.answers[index] ?? null);

function sectionsOf(attempt: AttemptRecord): Map<string, number[]> {
  const sections = new Map<string, number[]>();
  attempt.items.forEach((item, index) => {
    sections.set(item.sectionId, [...(sections.get(item.sectionId) ?? []), index]);
  });
  return sections;
}

/** The rehearsal as it stands: each section's answers, its last submit and what changed since. */
export function stateOf(world: DemoWorld, attempt: AttemptRecord): RehearsalState {
  const submits = rehearsalsOf(world).submits.get(attempt.id);
  const now = world.attempts.serverNow();
  const closed = attempt.state !== "in_progress";
  const blocks: RehearsalBlock[] = [...sectionsOf(attempt)].map(([sectionId, indexes]) => {
    const submit = submits?.get(sectionId);
    return {
      sectionId,
      items: indexes.length,
      answered: indexes.filter((i) => isAnswered(attempt.answers[i] ?? null)).length,
      submittedAt: submit?.submittedAt ?? null,
      changedNotSubmitted: submit
        ? indexes.filter((i, k) => answerText(attempt, i) !== submit.answers[k]).length
        : 0,
    };
  });
  const sum = (pick: (b: RehearsalBlock) => number) => blocks.reduce((n, b) => n + pick(b), 0);
  const items = sum((b) => b.items);
  const answered = sum((b) => b.answered);
  return {
    attemptId: attempt.id,
    previewEndsAt: new Date(previewEndsAt(attempt)).toISOString(),
    previewLocked: !closed && now < previewEndsAt(attempt),
    closed,
    serverTime: new Date(now).toISOString(),
    blocks,
    items,
    answered,
    unanswered: items - answered,
    submittedBlocks: blocks.filter((b) => b.submittedAt !== null).length,
    changedNotSubmitted: sum((b) => b.changedNotSubmitted),
  };
}

/**
 * Submits one section as it stands. Its answers stay open to change until the attempt closes;
 * a change shows as not submitted until the section is submitted again.
 */
export function submitBlockOf(
  world: DemoWorld,
  attempt: AttemptRecord,
  sectionId: string,
): Outcome<RehearsalState> {
  const indexes = sectionsOf(attempt).get(sectionId);
  if (!indexes) return refused(400, "VALIDATION_FAILED", ["sectionId"]);
  if (attempt.state !== "in_progress")
    return refused(409, attempt.state === "expired" ? "DEADLINE_PASSED" : "ATTEMPT_CLOSED");
  if (world.attempts.serverNow() < previewEndsAt(attempt)) return refused(409, "PREVIEW_LOCKED");
  const area = rehearsalsOf(world);
  const submits = area.submits.get(attempt.id) ?? new Map<string, BlockSubmit>();
  area.submits.set(attempt.id, submits);
  submits.set(sectionId, {
    submittedAt: new Date(world.attempts.serverNow()).toISOString(),
    answers: indexes.map((i) => answerText(attempt, i)),
  });
  return done(stateOf(world, attempt));
}

// Only the student's own rehearsal attempt is found; anyone else's does not exist for them.
function rehearsalOf(ctx: RouteContext): AttemptRecord | DemoReply {
  // The area's seed may still change attempts: let it run before reading one.
  rehearsalsOf(ctx.world);
  const attempt = ownAttempt(ctx.world, ctx.params.attemptId!, memberOf(ctx).membershipId);
  if (!attempt) return refusal(404, "NOT_FOUND");
  if (!isRehearsal(ctx.world, attempt)) return refusal(409, "REHEARSAL_NOT_APPLICABLE");
  return attempt;
}

export function readRehearsal(ctx: RouteContext): DemoReply {
  const attempt = rehearsalOf(ctx);
  return "status" in attempt ? attempt : json(200, stateOf(ctx.world, attempt));
}

export function submitBlock(ctx: RouteContext): DemoReply {
  const attempt = rehearsalOf(ctx);
  if ("status" in attempt) return attempt;
  const sectionId = isRecord(ctx.body) ? ctx.body.sectionId : undefined;
  if (typeof sectionId !== "string") return refusal(400, "VALIDATION_FAILED", ["sectionId"]);
  const outcome = submitBlockOf(ctx.world, attempt, sectionId);
  return outcome.ok ? json(200, outcome.value) : outcome.refusal;
}
