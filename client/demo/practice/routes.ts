import {
  memberOf,
  type DemoOperation,
  type DemoOperations,
  type RouteContext,
} from "../routes/route";
import { practiceOf } from "./state";
import type { DemoPractice } from "./operations";

function on(run: (practice: DemoPractice, ctx: RouteContext) => ReturnType<DemoOperation>) {
  return (ctx: RouteContext) => run(practiceOf(ctx.world), ctx);
}

const history = on((p, ctx) => p.history(memberOf(ctx), ctx.query));

// Practice, its results, progress summary, bookmarks and question reports of the student.
export const practiceOperations: DemoOperations = {
  "student.practiceOptions": on((p, ctx) => p.options(memberOf(ctx), ctx.query)),
  "student.startPractice": on((p, ctx) => p.start(memberOf(ctx), ctx.body)),
  "student.attemptHistory": history,
  "student.myAttempts": history,
  "attempts.result": on((p, ctx) => p.result(memberOf(ctx), ctx.params.attemptId!)),
  "attempts.selfAssess": on((p, ctx) =>
    p.selfAssess(memberOf(ctx), ctx.params.attemptId!, ctx.body),
  ),
  "progress.summary": on((p, ctx) => p.summaryReply(memberOf(ctx))),
  "bookmarks.list": on((p, ctx) => p.listBookmarks(memberOf(ctx))),
  "bookmarks.set": on((p, ctx) => p.setBookmark(memberOf(ctx), ctx.params.questionId!, ctx.body)),
  "student.reportQuestion": on((p, ctx) => p.report(memberOf(ctx), ctx.body)),
};
