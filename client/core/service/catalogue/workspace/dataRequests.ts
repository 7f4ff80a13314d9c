// Requests about a student's data and the school's decision on them.

import { str, anything, oneOf, nullable, list, record, required } from "../../shape";
import { member, read } from "../../mapping";
import { op } from "../../operation";
import type { Id, IsoTime } from "../records";

export interface DataRequest {
  id: Id;
  membershipId: Id;
  kind: "export" | "correction" | "deletion";
  details: string | null;
  correctionName: string | null;
  requestedByMembershipId: Id;
  state: "open" | "completed" | "refused";
  decisionReason: string | null;
  retained: unknown;
  decidedByMembershipId: Id | null;
  createdAt: IsoTime;
  decidedAt: IsoTime | null;
}

export interface DataRequestDecision {
  decision: "complete" | "refuse";
  reason: string;
}

// How each answer is read.
export const dataRequestShape = record<DataRequest>({
  id: required(str),
  membershipId: required(str),
  kind: oneOf("export", "correction", "deletion"),
  details: nullable(str),
  correctionName: nullable(str),
  requestedByMembershipId: str,
  state: oneOf("open", "completed", "refused"),
  decisionReason: nullable(str),
  retained: anything,
  decidedByMembershipId: nullable(str),
  createdAt: str,
  decidedAt: nullable(str),
});

export const workspaceDataRequests = {
  dataRequests: op<(schoolId: Id) => DataRequest[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/data-requests",
    args: ["schoolId"],
    value: member("items", list(dataRequestShape)),
  }),
  decideDataRequest: op<(schoolId: Id, requestId: Id, request: DataRequestDecision) => DataRequest>(
    {
      method: "POST",
      path: "/api/v1/schools/{schoolId}/data-requests/{requestId}/decision",
      args: ["schoolId", "requestId", "request"],
      body: "request",
      value: read(dataRequestShape),
    },
  ),
};
