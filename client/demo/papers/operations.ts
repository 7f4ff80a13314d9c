import { PAPER_TITLE_MAX } from "../../core/service/catalogue/limits";
import type { FormatVersion } from "../../core/service/catalogue/records";
import { isRecord, json, refusal, type DemoReply } from "../http";
import { secondReviewerRequired } from "../formats/operations";
import { formatOf, formatsOf } from "../formats/state";
import { isStaff, memberOf, type RouteContext } from "../routes/route";
import type { DemoWorld } from "../world/world";
import { assemble, totalMarksOf } from "./assemble";
import { paperOf, papersOf, type DemoPaper } from "./state";
import { expectedRevisionOf, missingRevision, revisionConflict } from "../revision";

/** A paper made from a format by the assembler, as a draft. */
export function buildPaper(
  world: DemoWorld,
  format: FormatVersion,
  options: { id: string; title: string; seed: number; builtBy: string; at: number },
): DemoPaper {
  const built = assemble(world, format, options.seed);
  const snapshots = [...formatsOf(world).readiness.values()].filter(
    (r) => r.formatVersionId === format.id,
  );
  const created = new Date(options.at).toISOString();
  return {
    summary: {
      id: options.id,
      formatVersionId: format.id,
      compiledHash: format.compiledHash ?? "",
      boardLabelled: format.labelKind === "board_reference",
      readinessSnapshotId: snapshots.at(-1)?.snapshotId ?? null,
      classLevel: format.definition.classLevel,
      title: options.title,
      mode: "auto",
      seed: options.seed,
      assemblerVersion: "2026.1",
      state: "draft",
      items: built.items,
      publishedAt: null,
      revision: 1,
      createdAt: created,
    },
    sections: built.sections,
    choiceGroups: built.choiceGroups,
    issues: built.issues,
    reviews: [],
    reviewRequired: secondReviewerRequired(world),
    builtBy: options.builtBy,
    questions: built.questions,
  };
}

function viewOf(paper: DemoPaper) {
  return {
    paper: structuredClone(paper.summary),
    issues: structuredClone(paper.issues),
    totalMarks: totalMarksOf(paper.summary.items, paper.choiceGroups),
    choiceGroups: structuredClone(paper.choiceGroups),
    reviews: paper.reviews.map((r) => ({
      decision: r.decision,
      paperRevision: r.paperRevision,
      reviewedAt: r.reviewedAt,
    })),
    reviewRequired: paper.reviewRequired,
  };
}

function authorOnly(run: (ctx: RouteContext) => DemoReply) {
  return (ctx: RouteContext): DemoReply => {
    const m = memberOf(ctx);
    return isStaff(m) && m.capabilities.includes("content.author")
      ? run(ctx)
      : refusal(403, "PERMISSION_DENIED");
  };
}

function create(ctx: RouteContext): DemoReply {
  const { world } = ctx;
  const body = isRecord(ctx.body) ? ctx.body : {};
  const title = typeof body.title === "string" ? body.title.trim() : "";
  const bad: string[] = [];
  if (body.mode !== "auto") bad.push("mode");
  if (typeof body.formatVersionId !== "string") bad.push("formatVersionId");
  if (title === "" || title.length > PAPER_TITLE_MAX) bad.push("title");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  const format = formatOf(formatsOf(world), body.formatVersionId as string);
  if (!format) return refusal(404, "NOT_FOUND");
  if (format.version.state !== "published") return refusal(409, "FORMAT_NOT_PUBLISHED");
  const id = world.newId("pap");
  const paper = buildPaper(world, format.version, {
    id,
    title,
    seed: [...id].reduce((h, c) => (h * 31 + c.charCodeAt(0)) >>> 0, 7),
    builtBy: memberOf(ctx).membershipId,
    at: world.attempts.serverNow(),
  });
  papersOf(world).papers.push(paper);
  return json(201, viewOf(paper));
}

function publish(ctx: RouteContext): DemoReply {
  const paper = paperOf(papersOf(ctx.world), ctx.params.paperId ?? "");
  if (!paper) return refusal(404, "NOT_FOUND");
  const expected = expectedRevisionOf(ctx.body);
  if (expected === null) return missingRevision();
  const summary = paper.summary;
  if (summary.state === "published") return refusal(409, "PAPER_PUBLISHED");
  if (expected !== summary.revision) return revisionConflict();
  if (paper.issues.length > 0) return refusal(422, "PAPER_INVALID");
  if (paper.reviewRequired || secondReviewerRequired(ctx.world)) {
    // A second reviewer's approval of this very revision; the builder's own does not count.
    const approvals = paper.reviews.filter(
      (r) => r.decision === "approved" && r.paperRevision === summary.revision,
    );
    if (approvals.length === 0) return refusal(409, "REVIEW_REQUIRED");
    if (approvals.every((r) => r.reviewerMembershipId === paper.builtBy))
      return refusal(403, "REVIEWER_IS_AUTHOR");
  }
  summary.state = "published";
  summary.publishedAt = new Date(ctx.world.attempts.serverNow()).toISOString();
  summary.revision += 1;
  return json(200, viewOf(paper));
}

export function list(ctx: RouteContext): DemoReply {
  if (!isStaff(memberOf(ctx))) return refusal(403, "PERMISSION_DENIED");
  const all = [...papersOf(ctx.world).papers].sort(
    (a, b) => Date.parse(b.summary.createdAt) - Date.parse(a.summary.createdAt),
  );
  return json(200, { papers: all.map((p) => structuredClone(p.summary)) });
}

export function read(ctx: RouteContext): DemoReply {
  if (!isStaff(memberOf(ctx))) return refusal(403, "PERMISSION_DENIED");
  const paper = paperOf(papersOf(ctx.world), ctx.params.paperId ?? "");
  return paper ? json(200, viewOf(paper)) : refusal(404, "NOT_FOUND");
}

export const createPaper = authorOnly(create);
export const publishPaper = authorOnly(publish);
