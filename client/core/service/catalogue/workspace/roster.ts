// Roster imports: staging, checking and committing a class list, and the credential slips.

import { str, num, oneOf, nullable, optional, list, record, required } from "../../shape";
import { read } from "../../mapping";
import { op } from "../../operation";
import type { Id, IsoDate, IsoTime } from "../records";

export interface RosterRow {
  rollNumber: number | null;
  displayName: string;
  dateOfBirth: IsoDate | null;
}

export interface RosterBatch {
  id: Id;
  classroomId: Id;
  status: "staged" | "validated" | "committing" | "partial" | "completed";
  revision: number;
  createdAt: IsoTime;
  totals: { rows: number };
  rows: {
    rowNumber: number;
    displayName: string;
    rollNumber: number | null;
    username: string | null;
    membershipId: Id | null;
    state: string;
    issueCode: string | null;
  }[];
}

// Temporary passwords live only in this answer: shown once, never stored.
export interface CredentialSlips {
  slips: { rowNumber: number; displayName: string; username: string; temporaryPassword: string }[];
  // Rows of the batch that have no account, with the issue the service gave.
  failedRows?: { rowNumber: number; displayName: string; issueCode: string | null }[];
}

// How each answer is read.
export const rosterBatchShape = record<RosterBatch>({
  id: required(str),
  classroomId: str,
  status: oneOf("staged", "validated", "committing", "partial", "completed"),
  revision: num,
  createdAt: str,
  totals: record<RosterBatch["totals"]>({
    rows: num,
  }),
  rows: list(
    record<RosterBatch["rows"][number]>({
      rowNumber: num,
      displayName: str,
      rollNumber: nullable(num),
      username: nullable(str),
      membershipId: nullable(str),
      state: str,
      issueCode: nullable(str),
    }),
  ),
});

export const credentialSlipsShape = record<CredentialSlips>({
  slips: list(
    record<CredentialSlips["slips"][number]>({
      rowNumber: num,
      displayName: str,
      username: str,
      temporaryPassword: str,
    }),
  ),
  failedRows: optional(
    list(
      record<NonNullable<CredentialSlips["failedRows"]>[number]>({
        rowNumber: num,
        displayName: str,
        issueCode: nullable(str),
      }),
    ),
  ),
});

export const workspaceRoster = {
  stageRoster: op<(schoolId: Id, request: { classroomId: Id; rows: RosterRow[] }) => RosterBatch>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/student-imports",
    args: ["schoolId", "request"],
    body: "request",
    value: read(rosterBatchShape),
  }),
  checkRoster: op<(schoolId: Id, importId: Id, expectedRevision: number) => RosterBatch>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/student-imports/{importId}/dry-run",
    args: ["schoolId", "importId", "expectedRevision"],
    body: ["expectedRevision"],
    value: read(rosterBatchShape),
  }),
  commitRoster: op<(schoolId: Id, importId: Id) => RosterBatch>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/student-imports/{importId}/commit",
    args: ["schoolId", "importId"],
    value: read(rosterBatchShape),
  }),
  slips: op<(schoolId: Id, importId: Id, rowNumbers: number[] | null) => CredentialSlips>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/student-imports/{importId}/credential-slips",
    args: ["schoolId", "importId", "rowNumbers"],
    body: ["rowNumbers"],
    value: read(credentialSlipsShape),
  }),
};
