// Changing what a member of the school may do.

import { memberShape } from "../schoolAdmin";
import { read } from "../../mapping";
import { op } from "../../operation";
import type { Member } from "../schoolAdmin";
import type { Id } from "../records";

export interface CapabilityChange {
  capabilities: string[];
  reason: string;
  expectedRevision: number;
}

export const workspaceCapabilities = {
  changeCapabilities: op<(schoolId: Id, membershipId: Id, request: CapabilityChange) => Member>({
    method: "PATCH",
    path: "/api/v1/schools/{schoolId}/members/{membershipId}/capabilities",
    args: ["schoolId", "membershipId", "request"],
    body: "request",
    value: read(memberShape),
  }),
};
