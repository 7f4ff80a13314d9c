import type { WorkspaceSlice } from "../../core/service";

export interface ConsentDeps {
  workspace: WorkspaceSlice<"consents" | "attestConsent" | "withdrawConsent">;
  now(): number;
}
