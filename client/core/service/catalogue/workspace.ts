import { workspaceCapabilities } from "./workspace/capabilities";
import { workspaceConsent } from "./workspace/consent";
import { workspaceDataRequests } from "./workspace/dataRequests";
import { workspaceReadiness } from "./workspace/readiness";
import { workspaceRoster } from "./workspace/roster";
import { workspaceYears } from "./workspace/years";

export * from "./workspace/years";
export * from "./workspace/roster";
export * from "./workspace/consent";
export * from "./workspace/dataRequests";
export * from "./workspace/capabilities";

// The school administration workspace: years and rollover, roster imports, consent, data
// requests, capabilities and the readiness overview, one file a feature under workspace/; the
// group keeps their order.
export const workspace = {
  ...workspaceYears,
  ...workspaceRoster,
  ...workspaceConsent,
  ...workspaceDataRequests,
  ...workspaceCapabilities,
  ...workspaceReadiness,
};
