import { REVIEW_COMMENT_MAX } from "../../core/service/catalogue/teacherAuthoring";
import { isRecord, json, refusal, replyTo, type DemoReply, type Outcome } from "../http";
import { isStaff, memberOf, type DemoOperations, type RouteContext } from "../routes/route";
import type { DemoMembership } from "../world/types";
import type { DemoBank } from "./operations";
import { starterEntry } from "./starters";
import { bankArea } from "./state";
import type { QuestionContent } from "./types";
import { contentIssues, normalContent } from "./validate";
import { expectedRevisionOf, missingRevision } from "../revision";

export type Gate = "staff" | "content.author" | "content.review" | "content.publish";

export function passes(member: DemoMembership, gate: Gate): boolean {
  return isStaff(member) && (gate === "staff" || member.capabilities.includes(gate));
}

// A route behind a capability.
export function gated(
  gate: Gate,
  run: (ctx: RouteContext, member: DemoMembership) => DemoReply,
): (ctx: RouteContext) => DemoReply {
  return (ctx) => {
    const member = memberOf(ctx);
    return passes(member, gate) ? run(ctx, member) : refusal(403, "PERMISSION_DENIED");
  };
}

// What the member sees of the version a step left, or the step's refusal.
function viewAfter(bank: DemoBank, step: Outcome<{ id: string }>, member: DemoMembership) {
  return replyTo(step, (version) => json(200, bank.view(version.id, member.membershipId)));
}

const PAGE_DEFAULT = 100;
const PAGE_MAX = 500;

// The list pages by position; the cursor is the index of the next entry, as text.
function listQuestions({ world, query }: RouteContext): DemoReply {
  const { bank } = bankArea(world);
  const all = bank.list();
  const limitText = query.get("limit");
  const limit = limitText === null ? PAGE_DEFAULT : Number(limitText);
  if (!Number.isInteger(limit) || limit < 1 || limit > PAGE_MAX)
    return refusal(400, "VALIDATION_FAILED", ["limit"]);
  const afterText = query.get("after");
  const start = afterText === null || afterText === "" ? 0 : Number(afterText);
  if (!Number.isInteger(start) || start < 0 || start > all.length)
    return refusal(400, "VALIDATION_FAILED", ["after"]);
  const page = all.slice(start, start + limit);
  const next = start + page.length;
  return json(200, {
    questions: page,
    nextAfter: next < all.length ? String(next) : null,
    totals: {
      policy: world.data.settings.reviewPolicy,
      eligibleQuestions: all.filter((q) => !q.retired && q.currentVersionId !== null).length,
      publishedVersions: [...bank.versions.values()].filter((v) => v.state === "published").length,
      retiredQuestions: all.filter((q) => q.retired).length,
      draftQuestions: all.filter((q) => q.latestState === "draft").length,
    },
  });
}

function createQuestion({ world, body }: RouteContext, member: DemoMembership): DemoReply {
  const { bank } = bankArea(world);
  if (!isRecord(body) || typeof body.curriculumId !== "string")
    return refusal(400, "VALIDATION_FAILED", ["curriculumId"]);
  const curriculum = bank.curriculum(body.curriculumId);
  if (!curriculum) return refusal(404, "NOT_FOUND");
  const issues = contentIssues(body.content, curriculum);
  if (issues.length > 0) {
    const first = issues[0]!;
    const status = first.code === "VALIDATION_FAILED" ? 400 : 422;
    const fields = issues.filter((i) => i.code === first.code).map((i) => i.field);
    return refusal(status, first.code, fields);
  }
  const created = bank.create(
    curriculum.version.id,
    normalContent(body.content as QuestionContent),
    member.membershipId,
  );
  return replyTo(created, (version) => json(201, bank.view(version.id, member.membershipId)));
}

function reviewQuestion({ world, params, body }: RouteContext, member: DemoMembership): DemoReply {
  const { bank } = bankArea(world);
  if (
    !isRecord(body) ||
    typeof body.contentHash !== "string" ||
    (body.decision !== "approved" && body.decision !== "changes_requested") ||
    !(body.comment === undefined || body.comment === null || typeof body.comment === "string")
  )
    return refusal(400, "VALIDATION_FAILED", ["decision"]);
  if (typeof body.comment === "string" && body.comment.length > REVIEW_COMMENT_MAX)
    return refusal(400, "VALIDATION_FAILED", ["comment"]);
  const reviewed = bank.review(
    params.versionId!,
    member.membershipId,
    body.contentHash,
    body.decision,
    (body.comment as string | undefined) ?? null,
  );
  return viewAfter(bank, reviewed, member);
}

function curricula({ world }: RouteContext): DemoReply {
  return json(200, {
    curricula: bankArea(world).bank.curricula.map((c) => ({
      version: structuredClone(c.version),
    })),
  });
}

export const bankOperations: DemoOperations = {
  "teacherAuthoring.questions": gated("staff", (ctx) => listQuestions(ctx)),
  "teacherAuthoring.createQuestion": gated("content.author", createQuestion),
  "teacherAuthoring.question": gated("staff", ({ world, params }, m) => {
    const { bank } = bankArea(world);
    return viewAfter(bank, bank.find(params.versionId!), m);
  }),
  "teacherAuthoring.submitQuestion": gated("content.author", ({ world, params, body }, m) => {
    const expected = expectedRevisionOf(body);
    if (expected === null) return missingRevision();
    const { bank } = bankArea(world);
    return viewAfter(bank, bank.submit(params.versionId!, expected), m);
  }),
  "teacherAuthoring.reviewQuestion": gated("content.review", reviewQuestion),
  "teacherAuthoring.publishQuestion": gated("content.publish", ({ world, params, body }, m) => {
    const expected = expectedRevisionOf(body);
    if (expected === null || !isRecord(body) || typeof body.contentHash !== "string")
      return refusal(400, "VALIDATION_FAILED", ["expectedRevision", "contentHash"]);
    const { bank } = bankArea(world);
    return viewAfter(bank, bank.publish(params.versionId!, expected, body.contentHash), m);
  }),
  "teacherAuthoring.curricula": curricula,
  "workspace.curriculumLevels": curricula,
  "teacherAuthoring.curriculum": ({ world, params }) => {
    const curriculum = bankArea(world).bank.curriculum(params.curriculumId!);
    return curriculum ? json(200, structuredClone(curriculum)) : refusal(404, "NOT_FOUND");
  },
  "teacherLibrary.starterQuestions": gated("staff", ({ world, query }) => {
    const level = query.get("classLevel");
    if (level !== null && level !== "11" && level !== "12")
      return refusal(400, "VALIDATION_FAILED", ["classLevel"]);
    const entries = bankArea(world)
      .starters.filter((s) => level === null || s.classLevel === Number(level))
      .map(starterEntry);
    return json(200, { entries });
  }),
};
