import { json, refusal } from "../http";
import { memberOf, type Route, type RouteContext } from "../routes/route";
import { resultsOf } from "./area";

const SCHOOL = "/api/v1/schools/{schoolId}";

function studentOnly(run: (ctx: RouteContext, membershipId: string) => ReturnType<Route["run"]>) {
  return (ctx: RouteContext) => {
    const member = memberOf(ctx);
    return member.role === "student"
      ? run(ctx, member.membershipId)
      : refusal(403, "PERMISSION_DENIED");
  };
}

// The student's reading of class-test results.
export const resultRoutes: Route[] = [
  {
    method: "GET",
    path: `${SCHOOL}/me/results`,
    run: studentOnly((ctx, id) => json(200, { results: resultsOf(ctx.world).listFor(id) })),
  },
  {
    method: "GET",
    path: `${SCHOOL}/assignments/{assignmentId}/my-result`,
    run: studentOnly((ctx, id) => resultsOf(ctx.world).readFor(id, ctx.params.assignmentId!)),
  },
];
