import { memberOf, type Route, type RouteContext } from "../routes/route";
import { practiceOf } from "./area";
import type { DemoPractice } from "./service";

const SCHOOL = "/api/v1/schools/{schoolId}";

function on(run: (practice: DemoPractice, ctx: RouteContext) => ReturnType<Route["run"]>) {
  return (ctx: RouteContext) => run(practiceOf(ctx.world), ctx);
}

// Practice, its results, progress summary, bookmarks and question reports of the student.
export const practiceRoutes: Route[] = [
  {
    method: "GET",
    path: `${SCHOOL}/practice-options`,
    run: on((p, ctx) => p.options(memberOf(ctx), ctx.query)),
  },
  {
    method: "POST",
    path: `${SCHOOL}/practice-sessions`,
    run: on((p, ctx) => p.start(memberOf(ctx), ctx.body)),
  },
  {
    method: "GET",
    path: `${SCHOOL}/me/attempts`,
    run: on((p, ctx) => p.history(memberOf(ctx), ctx.query)),
  },
  {
    method: "GET",
    path: `${SCHOOL}/attempts/{attemptId}/result`,
    run: on((p, ctx) => p.result(memberOf(ctx), ctx.params.attemptId!)),
  },
  {
    method: "POST",
    path: `${SCHOOL}/attempts/{attemptId}/self-assessments`,
    run: on((p, ctx) => p.selfAssess(memberOf(ctx), ctx.params.attemptId!, ctx.body)),
  },
  {
    method: "GET",
    path: `${SCHOOL}/practice-summary`,
    run: on((p, ctx) => p.summaryReply(memberOf(ctx))),
  },
  {
    method: "GET",
    path: `${SCHOOL}/bookmarks`,
    run: on((p, ctx) => p.listBookmarks(memberOf(ctx))),
  },
  {
    method: "PUT",
    path: `${SCHOOL}/bookmarks/{questionId}`,
    run: on((p, ctx) => p.setBookmark(memberOf(ctx), ctx.params.questionId!, ctx.body)),
  },
  {
    method: "POST",
    path: `${SCHOOL}/question-reports`,
    run: on((p, ctx) => p.report(memberOf(ctx), ctx.body)),
  },
];
