import { assignmentsOf, entryOf, isSchoolAdmin } from "../assignments/state";
import { classroomOf, teaches } from "../classes/state";
import { bankOf } from "../bank/read";
import { json, refusal, type DemoReply } from "../http";
import { isStaff, memberOf, type RouteContext } from "../routes/route";
import { heatmapOf, reteachOf } from "./heatmap";
import { markedTestsOf } from "./marked";

// Reports are as of the service's clock, which a browser flow may move on.
const asOf = (ctx: RouteContext) => ctx.world.iso(ctx.world.attempts.serverNow());

// A class's reports are for its own teachers and the school's administrators; an unknown class
// is not found whoever asks.
function forClass(
  run: (ctx: RouteContext, classroomId: string, syllabus: ReadonlySet<string>) => DemoReply,
) {
  return (ctx: RouteContext): DemoReply => {
    const member = memberOf(ctx);
    if (!isStaff(member)) return refusal(403, "PERMISSION_DENIED");
    const classroom = classroomOf(ctx.world, ctx.query.get("classroomId") ?? "");
    if (!classroom) return refusal(404, "NOT_FOUND");
    if (!isSchoolAdmin(member) && !teaches(ctx.world, member, classroom.id))
      return refusal(403, "PERMISSION_DENIED");
    const syllabus = new Set(
      bankOf(ctx.world)
        .chapters(classroom.standard)
        .map((c) => c.key),
    );
    return run(ctx, classroom.id, syllabus);
  };
}

export const classHeatmap = forClass((ctx, classroomId, syllabus) =>
  json(200, heatmapOf(classroomId, asOf(ctx), markedTestsOf(ctx.world, classroomId), syllabus)),
);

export const reteachSet = forClass((ctx, classroomId, syllabus) => {
  const assignmentId = ctx.query.get("assignmentId");
  if (assignmentId !== null) {
    const entry = entryOf(assignmentsOf(ctx.world), assignmentId);
    if (!entry || entry.record.classroomId !== classroomId || entry.record.state !== "published")
      return refusal(404, "NOT_FOUND");
  }
  const tests = markedTestsOf(ctx.world, classroomId);
  return json(200, reteachOf(classroomId, asOf(ctx), tests, assignmentId, syllabus));
});
