import type { DemoOperations } from "../routes/route";
import { academicYears, commitRollover, createYear, previewRollover } from "./operations";

// The school's academic years and the rollover from one to the next.
export const yearOperations: DemoOperations = {
  "schoolAdmin.academicYears": academicYears,
  "workspace.createYear": createYear,
  "workspace.previewRollover": previewRollover,
  "workspace.commitRollover": commitRollover,
};
