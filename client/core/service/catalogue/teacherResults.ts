import { str, num, bool, oneOf, nullable, list, record, required } from "../shape";
import { assignmentShape, classMarksReportShape } from "./records";
import { read } from "../mapping";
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

// How each answer is read.
export const ledgerAttemptShape = record<LedgerAttempt>({
  attemptId: required(str),
  ordinal: num,
  state: oneOf("in_progress", "submitted", "expired"),
  validity: oneOf("valid", "void"),
  voidReason: nullable(
    oneOf("technical_issue", "administrative_error", "integrity_concern", "other"),
  ),
  startedAt: str,
  closedAt: nullable(str),
});

export const attemptLedgerShape = record<AttemptLedger>({
  assignmentId: str,
  revision: num,
  rows: list(
    record<AttemptLedger["rows"][number]>({
      membershipId: required(str),
      attemptLimit: num,
      retakeGrants: num,
      attempts: list(ledgerAttemptShape),
    }),
  ),
});

export const releaseOutcomeShape = record<ReleaseOutcome>({
  releasedAt: str,
  released: num,
  held: num,
});

export const chapterCellShape = record<ChapterCell>({
  students: num,
  awarded: num,
  scoredMax: num,
  pendingMax: num,
  percent: nullable(num),
  state: str,
  lowSample: bool,
  chapterKey: str,
});

export const outcomeCellShape = record<OutcomeCell>({
  students: num,
  awarded: num,
  scoredMax: num,
  pendingMax: num,
  percent: nullable(num),
  state: str,
  lowSample: bool,
  outcomeKey: str,
});

export const classHeatmapShape = record<ClassHeatmap>({
  classroomId: str,
  asOf: str,
  tests: list(
    record<ClassHeatmap["tests"][number]>({
      assignmentId: str,
      title: str,
      closesAt: str,
      released: bool,
      included: num,
      chapters: list(chapterCellShape),
      outcomes: list(outcomeCellShape),
      itemAlerts: list(
        record<ClassHeatmap["tests"][number]["itemAlerts"][number]>({
          itemIndex: num,
          chapterKey: str,
          students: num,
          awarded: num,
          scoredMax: num,
          percent: nullable(num),
          outcomeKeys: list(str),
          questionIds: list(str),
        }),
      ),
    }),
  ),
  overall: list(chapterCellShape),
  overallOutcomes: list(outcomeCellShape),
});

export const reteachSetShape = record<ReteachSet>({
  classroomId: str,
  assignmentId: nullable(str),
  rule: record<ReteachSet["rule"]>({
    belowPercent: num,
    minStudents: num,
  }),
  chapterKeys: list(str),
  outcomeKeys: list(str),
  questionIds: list(str),
  asOf: str,
});

// Per-student adjustments of a class test, release of results and class reports.
export const teacherResults = {
  extendRecipient: op<(schoolId: Id, assignmentId: Id, request: ExtensionRequest) => Assignment>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/extensions",
    args: ["schoolId", "assignmentId", "request"],
    body: "request",
    value: read(assignmentShape),
  }),
  attemptLedger: op<(schoolId: Id, assignmentId: Id) => AttemptLedger>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/attempt-ledger",
    args: ["schoolId", "assignmentId"],
    value: read(attemptLedgerShape),
  }),
  grantRetake: op<(schoolId: Id, assignmentId: Id, request: RetakeRequest) => AttemptLedger>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/retake-grants",
    args: ["schoolId", "assignmentId", "request"],
    body: "request",
    value: read(attemptLedgerShape),
  }),
  voidAttempt: op<
    (schoolId: Id, assignmentId: Id, attemptId: Id, reason: VoidReason) => AttemptLedger
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/attempts/{attemptId}/void",
    args: ["schoolId", "assignmentId", "attemptId", "reason"],
    body: ["reason"],
    value: read(attemptLedgerShape),
  }),
  releaseResults: op<(schoolId: Id, assignmentId: Id, mode?: "graded" | null) => ReleaseOutcome>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/release",
    args: ["schoolId", "assignmentId", "mode"],
    query: ["mode"],
    value: read(releaseOutcomeShape),
  }),
  classMarks: op<(schoolId: Id, assignmentId: Id) => ClassMarksReport>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/reports/class-marks",
    args: ["schoolId", "assignmentId"],
    query: ["assignmentId"],
    value: read(classMarksReportShape),
  }),
  classHeatmap: op<(schoolId: Id, classroomId: Id) => ClassHeatmap>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/reports/class-heatmap",
    args: ["schoolId", "classroomId"],
    query: ["classroomId"],
    value: read(classHeatmapShape),
  }),
  reteachSet: op<(schoolId: Id, classroomId: Id, assignmentId?: Id | null) => ReteachSet>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/reports/reteach-set",
    args: ["schoolId", "classroomId", "assignmentId"],
    query: ["classroomId", "assignmentId"],
    value: read(reteachSetShape),
  }),
};
