import { op } from "../operation";
import type { Assignment, ClassMarksReport, Id, IsoTime } from "./records";

export type AdjustmentReason =
  "technical_issue" | "approved_accommodation" | "school_event" | "other";

export type VoidReason = "technical_issue" | "administrative_error" | "integrity_concern" | "other";

export interface ExtensionRequest {
  expectedRevision: number;
  membershipId: Id;
  extensionMinutes: number;
  reason: AdjustmentReason;
}

export interface RetakeRequest {
  expectedRevision: number;
  membershipId: Id;
  reason: AdjustmentReason;
}

export interface LedgerAttempt {
  attemptId: Id;
  ordinal: number;
  state: "in_progress" | "submitted" | "expired";
  validity: "valid" | "void";
  voidReason: VoidReason | null;
  startedAt: IsoTime;
  closedAt: IsoTime | null;
}

export interface AttemptLedger {
  assignmentId: Id;
  revision: number;
  rows: {
    membershipId: Id;
    attemptLimit: number;
    retakeGrants: number;
    attempts: LedgerAttempt[];
  }[];
}

export interface ReleaseOutcome {
  releasedAt: IsoTime;
  released: number;
  held: number;
}

export interface HeatCell {
  students: number;
  awarded: number;
  scoredMax: number;
  pendingMax: number;
  percent: number | null;
  state: string;
  lowSample: boolean;
}

export type ChapterCell = HeatCell & { chapterKey: string };
export type OutcomeCell = HeatCell & { outcomeKey: string };

export interface ClassHeatmap {
  classroomId: Id;
  asOf: IsoTime;
  tests: {
    assignmentId: Id;
    title: string;
    closesAt: IsoTime;
    released: boolean;
    included: number;
    chapters: ChapterCell[];
    outcomes: OutcomeCell[];
    itemAlerts: {
      itemIndex: number;
      chapterKey: string;
      students: number;
      awarded: number;
      scoredMax: number;
      percent: number | null;
      outcomeKeys: string[];
      questionIds: Id[];
    }[];
  }[];
  overall: ChapterCell[];
  overallOutcomes: OutcomeCell[];
}

export interface ReteachSet {
  classroomId: Id;
  assignmentId: Id | null;
  rule: { belowPercent: number; minStudents: number };
  chapterKeys: string[];
  outcomeKeys: string[];
  questionIds: Id[];
  asOf: IsoTime;
}

// Per-student adjustments of a class test, release of results and class reports.
export const teacherResults = {
  extendRecipient: op<(schoolId: Id, assignmentId: Id, request: ExtensionRequest) => Assignment>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/extensions",
    args: ["schoolId", "assignmentId", "request"],
    body: "request",
    value: "body",
  }),
  attemptLedger: op<(schoolId: Id, assignmentId: Id) => AttemptLedger>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/attempt-ledger",
    args: ["schoolId", "assignmentId"],
    value: "body",
  }),
  grantRetake: op<(schoolId: Id, assignmentId: Id, request: RetakeRequest) => AttemptLedger>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/retake-grants",
    args: ["schoolId", "assignmentId", "request"],
    body: "request",
    value: "body",
  }),
  voidAttempt: op<
    (schoolId: Id, assignmentId: Id, attemptId: Id, reason: VoidReason) => AttemptLedger
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/attempts/{attemptId}/void",
    args: ["schoolId", "assignmentId", "attemptId", "reason"],
    body: ["reason"],
    value: "body",
  }),
  releaseResults: op<(schoolId: Id, assignmentId: Id, mode?: "graded" | null) => ReleaseOutcome>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/release",
    args: ["schoolId", "assignmentId", "mode"],
    query: ["mode"],
    value: "body",
  }),
  classMarks: op<(schoolId: Id, assignmentId: Id) => ClassMarksReport>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/reports/class-marks",
    args: ["schoolId", "assignmentId"],
    query: ["assignmentId"],
    value: "body",
  }),
  classHeatmap: op<(schoolId: Id, classroomId: Id) => ClassHeatmap>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/reports/class-heatmap",
    args: ["schoolId", "classroomId"],
    query: ["classroomId"],
    value: "body",
  }),
  reteachSet: op<(schoolId: Id, classroomId: Id, assignmentId?: Id | null) => ReteachSet>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/reports/reteach-set",
    args: ["schoolId", "classroomId", "assignmentId"],
    query: ["classroomId", "assignmentId"],
    value: "body",
  }),
};
