import {
  str,
  num,
  anything,
  oneOf,
  nullable,
  optional,
  list,
  record,
  textOrNumber,
  required,
} from "../shape";
import { academicYearShape } from "./records";
import { memberShape } from "./schoolAdmin";
import { computedFromList, member, read } from "../mapping";
import { op } from "../operation";
import { isRecord } from "../response";
import type { Member } from "./schoolAdmin";
import type { AcademicYear, Id, IsoDate, IsoTime } from "./records";

export interface NewAcademicYear {
  label: string;
  startsOn: IsoDate;
  endsOn: IsoDate;
}

export interface RolloverPlan {
  fromYearId: Id;
  toYearId: Id;
  mappings: { fromClassroomId: Id; toClassroomId: Id }[];
  exceptions: unknown[];
}

// A commit names the preview it was shown, so a preview the school has moved past is refused.
export interface RolloverCommit extends RolloverPlan {
  operationKey: string;
  planHash: string;
}

export type RolloverAction = "promote" | "repeat" | "move" | "leave" | "graduate";

export interface RolloverRow {
  membershipId: Id;
  displayName: string;
  action: RolloverAction;
  /** The roll number in the new class, for students who get one. */
  rollNumber?: number | null;
  /** Set when the service had to give a new roll number: the one the student held before. */
  renumberedFrom?: number | null;
}

/** Work the year being left still holds: a class test still open, or results not released. */
export interface RolloverOpenWork {
  kind: "open_test" | "unreleased_results";
  classroomId: Id;
  title: string;
  /** Students whose results wait for release (0 for an open test). */
  students: number;
}

export interface RolloverPreview {
  planHash: string;
  rows: RolloverRow[];
  conflicts: string[];
  /** What must be finished or released before the commit; the commit refuses while any is. */
  openWork?: RolloverOpenWork[];
}

export interface RolloverResult extends RolloverPlan {
  id: Id;
  planHash: string;
  rows: RolloverRow[];
  enrolled: number;
  committedAt: IsoTime;
}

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

export type ConsentState = "pending" | "recorded" | "accepted" | "acceptance_required";
export type ConsentMethod = "signed_form" | "in_person" | "phone_call" | "school_portal";

export interface ConsentLedger {
  currentNotice: { id: Id; version: string | number } | null;
  students: {
    membershipId: Id;
    displayName: string;
    state: ConsentState;
    detail: {
      guardianName: string;
      guardianMobileMasked: string;
      latestConsentId: Id;
      latestKind: "grant" | "withdrawal";
      latestNoticeVersion: string | number;
      attestedOn: IsoDate;
    } | null;
  }[];
}

export interface ConsentAttestation {
  noticeVersionId: Id;
  guardian: {
    name: string;
    relationship: "mother" | "father" | "guardian" | "other";
    mobile: string;
  };
  method: ConsentMethod;
  attestedOn: IsoDate;
  evidenceRef: string | null;
}

export interface ConsentWithdrawal {
  method: ConsentMethod;
  attestedOn: IsoDate;
  reason: string;
}

export interface ConsentRecord {
  id: Id;
  studentMembershipId: Id;
  kind: "grant" | "withdrawal";
  noticeVersionId: Id;
  noticeVersion: string | number;
  method: ConsentMethod;
  attestedOn: IsoDate;
  withdrawsConsentId: Id | null;
  recordedAt: IsoTime;
}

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

export interface CapabilityChange {
  capabilities: string[];
  reason: string;
  expectedRevision: number;
}

// Class levels of the installed curricula; an entry without a numeric level is left out.
const curriculumLevels = computedFromList("curricula", (curricula) =>
  curricula
    .map((entry) =>
      isRecord(entry) && isRecord(entry.version) ? Number(entry.version.classLevel) : NaN,
    )
    .filter((level) => Number.isFinite(level)),
);

const publishedFormats = computedFromList(
  "formats",
  (formats) => formats.filter((entry) => isRecord(entry) && entry.state === "published").length,
);

// How each answer is read.
export const rolloverRowShape = record<RolloverRow>({
  membershipId: required(str),
  displayName: str,
  action: oneOf("promote", "repeat", "move", "leave", "graduate"),
  rollNumber: optional(nullable(num)),
  renumberedFrom: optional(nullable(num)),
});

export const rolloverPreviewShape = record<RolloverPreview>({
  planHash: str,
  rows: list(rolloverRowShape),
  conflicts: list(str),
  openWork: optional(
    list(
      record<RolloverOpenWork>({
        kind: oneOf("open_test", "unreleased_results"),
        classroomId: str,
        title: str,
        students: num,
      }),
    ),
  ),
});

export const rolloverResultShape = record<RolloverResult>({
  id: required(str),
  planHash: str,
  rows: list(rolloverRowShape),
  enrolled: num,
  committedAt: str,
  fromYearId: str,
  toYearId: str,
  mappings: list(
    record<RolloverResult["mappings"][number]>({
      fromClassroomId: str,
      toClassroomId: str,
    }),
  ),
  exceptions: list(anything),
});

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

export const consentLedgerShape = record<ConsentLedger>({
  currentNotice: nullable(
    record<NonNullable<ConsentLedger["currentNotice"]>>({
      id: required(str),
      version: textOrNumber,
    }),
  ),
  students: list(
    record<ConsentLedger["students"][number]>({
      membershipId: required(str),
      displayName: str,
      state: oneOf("pending", "recorded", "accepted", "acceptance_required"),
      detail: nullable(
        record<NonNullable<ConsentLedger["students"][number]["detail"]>>({
          guardianName: str,
          guardianMobileMasked: str,
          latestConsentId: str,
          latestKind: oneOf("grant", "withdrawal"),
          latestNoticeVersion: textOrNumber,
          attestedOn: str,
        }),
      ),
    }),
  ),
});

export const consentRecordShape = record<ConsentRecord>({
  id: required(str),
  studentMembershipId: str,
  kind: oneOf("grant", "withdrawal"),
  noticeVersionId: str,
  noticeVersion: textOrNumber,
  method: oneOf("signed_form", "in_person", "phone_call", "school_portal"),
  attestedOn: str,
  withdrawsConsentId: nullable(str),
  recordedAt: str,
});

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

// The school administration workspace: years and rollover, roster imports, consent, data
// requests, capabilities and the readiness overview.
export const workspace = {
  createYear: op<(schoolId: Id, request: NewAcademicYear) => AcademicYear>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/academic-years",
    args: ["schoolId", "request"],
    body: "request",
    value: read(academicYearShape),
  }),
  previewRollover: op<(schoolId: Id, request: RolloverPlan) => RolloverPreview>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/year-rollovers/preview",
    args: ["schoolId", "request"],
    body: "request",
    value: read(rolloverPreviewShape),
  }),
  commitRollover: op<(schoolId: Id, request: RolloverCommit) => RolloverResult>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/year-rollovers",
    args: ["schoolId", "request"],
    body: "request",
    value: read(rolloverResultShape),
  }),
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
  consents: op<(schoolId: Id) => ConsentLedger>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/consents",
    args: ["schoolId"],
    value: read(consentLedgerShape),
  }),
  attestConsent: op<(schoolId: Id, membershipId: Id, request: ConsentAttestation) => ConsentRecord>(
    {
      method: "POST",
      path: "/api/v1/schools/{schoolId}/students/{membershipId}/consents",
      args: ["schoolId", "membershipId", "request"],
      body: "request",
      value: read(consentRecordShape),
    },
  ),
  withdrawConsent: op<
    (schoolId: Id, membershipId: Id, consentId: Id, request: ConsentWithdrawal) => ConsentRecord
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/students/{membershipId}/consents/{consentId}/withdraw",
    args: ["schoolId", "membershipId", "consentId", "request"],
    body: "request",
    value: read(consentRecordShape),
  }),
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
  changeCapabilities: op<(schoolId: Id, membershipId: Id, request: CapabilityChange) => Member>({
    method: "PATCH",
    path: "/api/v1/schools/{schoolId}/members/{membershipId}/capabilities",
    args: ["schoolId", "membershipId", "request"],
    body: "request",
    value: read(memberShape),
  }),
  curriculumLevels: op<(schoolId: Id) => number[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/curricula",
    args: ["schoolId"],
    value: curriculumLevels,
  }),
  publishedFormats: op<(schoolId: Id) => number>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/formats",
    args: ["schoolId"],
    value: publishedFormats,
  }),
};
