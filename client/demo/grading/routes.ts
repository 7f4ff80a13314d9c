import { assignmentsOf, entryOf, mayRead, type AssignmentEntry } from "../assignments/state";
import { teaches } from "../classes/state";
import { json, refusal, type DemoReply } from "../http";
import { isStaff, memberOf, type DemoOperations, type RouteContext } from "../routes/route";
import type { DemoMembership } from "../world/types";
import { journalReviewOperations } from "./journals";
import { gradeItem, releaseResults, runGrading } from "./operations";
import { practicalReviewOperations } from "./practicals";
import { classMarksOf, queueOf } from "./queue";

type Who = "reader" | "marker" | "releaser";

// Reading marks is for the class's teachers and the school's administrators; marking for the
// class's own teachers; releasing for those of them who hold `grades.release`.
function allowed(ctx: RouteContext, m: DemoMembership, entry: AssignmentEntry, who: Who): boolean {
  if (who === "reader") return mayRead(ctx.world, m, entry);
  if (!teaches(ctx.world, m, entry.record.classroomId)) return false;
  return who === "marker" || m.capabilities.includes("grades.release");
}

function withTest(
  who: Who,
  run: (ctx: RouteContext, entry: AssignmentEntry) => DemoReply,
  idOf: (ctx: RouteContext) => string | null = (ctx) => ctx.params.assignmentId ?? null,
) {
  return (ctx: RouteContext): DemoReply => {
    const member = memberOf(ctx);
    if (!isStaff(member)) return refusal(403, "PERMISSION_DENIED");
    const entry = entryOf(assignmentsOf(ctx.world), idOf(ctx) ?? "");
    // Only a class test that reached its students has anything to mark.
    if (!entry || entry.record.state === "draft") return refusal(404, "NOT_FOUND");
    if (!allowed(ctx, member, entry, who)) return refusal(403, "PERMISSION_DENIED");
    return run(ctx, entry);
  };
}

const classMarks = withTest(
  "reader",
  (ctx, entry) => json(200, classMarksOf(ctx.world, entry)),
  (ctx) => ctx.query.get("assignmentId"),
);

export const gradingOperations: DemoOperations = {
  "teacher.gradingQueue": withTest("reader", (ctx, entry) => json(200, queueOf(ctx.world, entry))),
  "teacher.runObjectiveGrading": withTest("marker", (ctx, entry) =>
    json(200, runGrading(ctx.world, entry)),
  ),
  "teacher.gradeItem": withTest("marker", (ctx, entry) =>
    gradeItem(ctx.world, entry, ctx.params.attemptId ?? "", ctx.body),
  ),
  "teacherResults.releaseResults": withTest("releaser", (ctx, entry) => {
    const mode = ctx.query.get("mode") ?? "graded";
    if (mode !== "graded" && mode !== "all") return refusal(400, "VALIDATION_FAILED", ["mode"]);
    return releaseResults(ctx.world, entry, mode);
  }),
  "teacherResults.classMarks": classMarks,
  "schoolAdmin.classMarks": classMarks,
  ...practicalReviewOperations,
  ...journalReviewOperations,
};
