import type { ApiSlice, WorkspaceSlice } from "../../core/service";

export interface YearsDeps {
  api: ApiSlice<{ schoolAdmin: "academicYears" | "classrooms" }>;
  workspace: WorkspaceSlice<"createYear" | "previewRollover" | "commitRollover">;
  newKey(): string;
}
