import type { DemoOperations } from "../routes/route";
import { classHeatmap, reteachSet } from "./operations";

// A class's reports, made from its marked class tests as they stand.
export const reportOperations: DemoOperations = {
  "teacherResults.classHeatmap": classHeatmap,
  "teacherResults.reteachSet": reteachSet,
};
