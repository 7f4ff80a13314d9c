import {
  str,
  num,
  bool,
  anything,
  oneOf,
  nullable,
  optional,
  list,
  dict,
  record,
  required,
} from "../shape";
import {
  announcementShape,
  assignmentShape,
  classLevelShape,
  classroomShape,
  paperSummaryShape,
  questionTypeShape,
} from "./records";
import { journalCompletenessShape, journalEntryShape, rubricCriterionShape } from "./student";
import { member, read } from "../mapping";
import { op } from "../operation";
import type { JournalCompleteness, JournalEntry, RubricCriterion } from "./student";
import type {
  Announcement,
  Assignment,
  Classroom,
  Id,
  IsoTime,
  NewAnnouncement,
  PaperSummary,
  QuestionType,
} from "./records";

/** A new class test: what the teacher sets of an assignment; the service adds the rest. */
export type NewAssignment = Pick<
  Assignment,
  | "classroomId"
  | "paperId"
  | "title"
  | "instructions"
  | "opensAt"
  | "closesAt"
  | "durationMinutes"
  | "attemptLimit"
  | "heldSolutions"
  | "boardRehearsal"
>;

export interface GradingItem {
  index: number;
  chapterKey: string;
  responseType: QuestionType;
  counted: boolean;
  status: "auto" | "pending" | "teacher";
  awarded: number | null;
  max: number;
  response: string | null;
  criteria: { id: string; description: string; max: number; awarded: number | null }[];
  feedback: string | null;
  stem: string;
  modelAnswer: string | null;
  pairs?: { left: string; key: string; chosen: string | null; marks: number; correct: boolean }[];
}

export interface GradingRow {
  membershipId: Id;
  displayName: string;
  standing: string;
  released: boolean;
  correction: unknown;
  correctedItems: unknown;
  status: "graded" | "pending" | "in_progress" | "not_started" | "offline";
  attemptId: Id | null;
  generation: number | null;
  awarded: number | null;
  assessedMax: number | null;
  pendingMax: number | null;
  items: GradingItem[];
}

export interface GradingQueue {
  assignmentId: Id;
  releasedAt: IsoTime | null;
  rows: GradingRow[];
}

export interface GradeRun {
  graded: number;
  unchanged: number;
  open: number;
}

/** The longest feedback a teacher may give on one item, in characters. */
export const FEEDBACK_MAX = 1000;

export interface GradeRequest {
  expectedGeneration: number | null;
  itemIndex: number;
  awarded: number;
  feedback: string;
  criteria?: { id: string; awarded: number }[];
}

export interface GradeOutcome {
  attemptId: Id;
  generation: number;
  source: string;
  awarded: number;
  assessedMax: number;
  pendingMax: number;
}

export interface PracticalAssignment {
  id: Id;
  taskId: Id;
  classroomId: Id;
  title: string;
  instructions: string;
  rubric: RubricCriterion[];
  rubricPolicy: unknown;
  taskHash: string;
  recipients: number;
  closesAt: IsoTime | null;
  createdAt: IsoTime;
}

export interface PracticalCorrection {
  reason: string;
  fromGeneration: number;
  toGeneration: number;
  correctedAt: IsoTime;
  flaggedSignoffId: Id | null;
}

export interface PracticalQueueRow {
  membershipId: Id;
  displayName: string;
  standing: "enrolled" | "withdrawn" | "inactive";
  status: "not_submitted" | "submitted" | "pending" | "graded";
  evidence: string | null;
  late: boolean;
  closesAt: IsoTime | null;
  submittedAt: IsoTime | null;
  generation: number;
  marks: Record<string, number | null>;
  awarded: number | null;
  pendingMax: number | null;
  observations: { note: string; createdAt: IsoTime }[];
  correction: PracticalCorrection | null;
}

export interface PracticalQueue {
  assignment: PracticalAssignment;
  releasedAt: IsoTime | null;
  rows: PracticalQueueRow[];
}

export interface PracticalGrade {
  expectedGeneration: number;
  marks: Record<string, number | null>;
}

export interface JournalSignoff {
  id: Id;
  membershipId: Id;
  state: "signed" | "reopened";
  activities: unknown;
  snapshotHash: string;
  signedAt: IsoTime;
}

export interface MemberJournal {
  classroomId: Id;
  membershipId: Id;
  standard: 11 | 12;
  entries: JournalEntry[];
  history: unknown;
  pending: number;
  completeness: JournalCompleteness;
  signoff: JournalSignoff | null;
}

export type JournalDecision = "accepted" | "changes_requested";

// How each answer is read.
export const gradingItemShape = record<GradingItem>({
  index: num,
  chapterKey: str,
  responseType: questionTypeShape,
  counted: bool,
  status: oneOf("teacher", "auto", "pending"),
  awarded: nullable(num),
  max: num,
  response: nullable(str),
  criteria: list(
    record<GradingItem["criteria"][number]>({
      id: required(str),
      description: str,
      max: num,
      awarded: nullable(num),
    }),
  ),
  feedback: nullable(str),
  stem: str,
  modelAnswer: nullable(str),
  pairs: optional(
    list(
      record<NonNullable<GradingItem["pairs"]>[number]>({
        left: str,
        key: str,
        chosen: nullable(str),
        marks: num,
        correct: bool,
      }),
    ),
  ),
});

export const gradingRowShape = record<GradingRow>({
  membershipId: required(str),
  displayName: str,
  standing: str,
  released: bool,
  correction: anything,
  correctedItems: anything,
  status: oneOf("pending", "graded", "in_progress", "not_started", "offline"),
  attemptId: nullable(str),
  generation: nullable(num),
  awarded: nullable(num),
  assessedMax: nullable(num),
  pendingMax: nullable(num),
  items: list(gradingItemShape),
});

export const gradingQueueShape = record<GradingQueue>({
  assignmentId: str,
  releasedAt: nullable(str),
  rows: list(gradingRowShape),
});

export const gradeRunShape = record<GradeRun>({
  graded: num,
  unchanged: num,
  open: num,
});

export const gradeOutcomeShape = record<GradeOutcome>({
  attemptId: required(str),
  generation: num,
  source: str,
  awarded: num,
  assessedMax: num,
  pendingMax: num,
});

export const practicalAssignmentShape = record<PracticalAssignment>({
  id: required(str),
  taskId: str,
  classroomId: str,
  title: str,
  instructions: str,
  rubric: list(rubricCriterionShape),
  rubricPolicy: anything,
  taskHash: str,
  recipients: num,
  closesAt: nullable(str),
  createdAt: str,
});

export const practicalCorrectionShape = record<PracticalCorrection>({
  reason: str,
  fromGeneration: num,
  toGeneration: num,
  correctedAt: str,
  flaggedSignoffId: nullable(str),
});

export const practicalQueueRowShape = record<PracticalQueueRow>({
  membershipId: required(str),
  displayName: str,
  standing: oneOf("enrolled", "withdrawn", "inactive"),
  status: oneOf("pending", "graded", "not_submitted", "submitted"),
  evidence: nullable(str),
  late: bool,
  closesAt: nullable(str),
  submittedAt: nullable(str),
  generation: num,
  marks: dict(nullable(num)),
  awarded: nullable(num),
  pendingMax: nullable(num),
  observations: list(
    record<PracticalQueueRow["observations"][number]>({
      note: str,
      createdAt: str,
    }),
  ),
  correction: nullable(practicalCorrectionShape),
});

export const practicalQueueShape = record<PracticalQueue>({
  assignment: practicalAssignmentShape,
  releasedAt: nullable(str),
  rows: list(practicalQueueRowShape),
});

export const journalSignoffShape = record<JournalSignoff>({
  id: required(str),
  membershipId: required(str),
  state: oneOf("signed", "reopened"),
  activities: anything,
  snapshotHash: str,
  signedAt: str,
});

export const memberJournalShape = record<MemberJournal>({
  classroomId: str,
  membershipId: required(str),
  standard: classLevelShape,
  entries: list(journalEntryShape),
  history: anything,
  pending: num,
  completeness: journalCompletenessShape,
  signoff: nullable(journalSignoffShape),
});

// Classes, papers, class tests, grading, practicals and journals of a teacher.
export const teacher = {
  classrooms: op<(schoolId: Id) => Classroom[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/classrooms",
    args: ["schoolId"],
    value: member("classrooms", list(classroomShape)),
  }),
  papers: op<(schoolId: Id) => PaperSummary[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/papers",
    args: ["schoolId"],
    value: member("papers", list(paperSummaryShape)),
  }),
  assignments: op<(schoolId: Id) => Assignment[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/assignments",
    args: ["schoolId"],
    value: member("assignments", list(assignmentShape)),
  }),
  assignment: op<(schoolId: Id, assignmentId: Id) => Assignment>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}",
    args: ["schoolId", "assignmentId"],
    value: read(assignmentShape),
  }),
  createAssignment: op<(schoolId: Id, request: NewAssignment) => Assignment>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments",
    args: ["schoolId", "request"],
    body: "request",
    value: read(assignmentShape),
  }),
  publishAssignment: op<(schoolId: Id, assignmentId: Id, expectedRevision: number) => Assignment>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/publish",
    args: ["schoolId", "assignmentId", "expectedRevision"],
    body: ["expectedRevision"],
    value: read(assignmentShape),
  }),
  gradingQueue: op<(schoolId: Id, assignmentId: Id) => GradingQueue>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/grading-queue",
    args: ["schoolId", "assignmentId"],
    value: read(gradingQueueShape),
  }),
  runObjectiveGrading: op<(schoolId: Id, assignmentId: Id) => GradeRun>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/grade-runs",
    args: ["schoolId", "assignmentId"],
    value: read(gradeRunShape),
  }),
  gradeItem: op<
    (schoolId: Id, assignmentId: Id, attemptId: Id, request: GradeRequest) => GradeOutcome
  >({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/attempts/{attemptId}/grade",
    args: ["schoolId", "assignmentId", "attemptId", "request"],
    body: "request",
    value: read(gradeOutcomeShape),
  }),
  postAnnouncement: op<(schoolId: Id, classroomId: Id, request: NewAnnouncement) => Announcement>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/classrooms/{classroomId}/announcements",
    args: ["schoolId", "classroomId", "request"],
    body: "request",
    value: read(announcementShape),
  }),
  practicalAssignments: op<(schoolId: Id) => PracticalAssignment[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/practical-assignments",
    args: ["schoolId"],
    value: member("assignments", list(practicalAssignmentShape)),
  }),
  practicalQueue: op<(schoolId: Id, assignmentId: Id) => PracticalQueue>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/practical-assignments/{assignmentId}/queue",
    args: ["schoolId", "assignmentId"],
    value: read(practicalQueueShape),
  }),
  gradePractical: op<
    (schoolId: Id, assignmentId: Id, membershipId: Id, request: PracticalGrade) => void
  >({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/practical-assignments/{assignmentId}/grades/{membershipId}",
    args: ["schoolId", "assignmentId", "membershipId", "request"],
    body: "request",
    value: "none",
  }),
  journal: op<(schoolId: Id, classroomId: Id, membershipId: Id) => MemberJournal>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/classrooms/{classroomId}/journal",
    args: ["schoolId", "classroomId", "membershipId"],
    query: ["membershipId"],
    value: read(memberJournalShape),
  }),
  reviewJournalEntry: op<
    (schoolId: Id, entryId: Id, decision: JournalDecision, reason: string | null) => void
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/journal-entries/{entryId}/review",
    args: ["schoolId", "entryId", "decision", "reason"],
    body: ["decision", "reason"],
    value: "none",
  }),
};
