import { json } from "../http";
import { studentOnly, type DemoOperations } from "../routes/route";
import { resultsOf } from "./state";

// The student's reading of class-test results.
export const resultOperations: DemoOperations = {
  "student.results": studentOnly((ctx, id) =>
    json(200, { results: resultsOf(ctx.world).listFor(id) }),
  ),
  "student.result": studentOnly((ctx, id) =>
    resultsOf(ctx.world).readFor(id, ctx.params.assignmentId!),
  ),
};
