import { json, refusal } from "../http";
import {
  memberOf,
  type DemoOperation,
  type DemoOperations,
  type RouteContext,
} from "../routes/route";
import { resultsOf } from "./area";

function studentOnly(run: (ctx: RouteContext, membershipId: string) => ReturnType<DemoOperation>) {
  return (ctx: RouteContext) => {
    const member = memberOf(ctx);
    return member.role === "student"
      ? run(ctx, member.membershipId)
      : refusal(403, "PERMISSION_DENIED");
  };
}

// The student's reading of class-test results.
export const resultOperations: DemoOperations = {
  "student.results": studentOnly((ctx, id) =>
    json(200, { results: resultsOf(ctx.world).listFor(id) }),
  ),
  "student.result": studentOnly((ctx, id) =>
    resultsOf(ctx.world).readFor(id, ctx.params.assignmentId!),
  ),
};
