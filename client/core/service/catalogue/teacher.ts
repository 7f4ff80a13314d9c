import { member } from "../mapping";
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

export interface NewAssignment {
  classroomId: Id;
  paperId: Id;
  title: string;
  instructions: string;
  opensAt: IsoTime;
  closesAt: IsoTime;
  durationMinutes: number;
  attemptLimit: number;
  heldSolutions: boolean;
  boardRehearsal: boolean;
}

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

// Classes, papers, class tests, grading, practicals and journals of a teacher.
export const teacher = {
  classrooms: op<(schoolId: Id) => Classroom[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/classrooms",
    args: ["schoolId"],
    value: member("classrooms"),
  }),
  papers: op<(schoolId: Id) => PaperSummary[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/papers",
    args: ["schoolId"],
    value: member("papers"),
  }),
  assignments: op<(schoolId: Id) => Assignment[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/assignments",
    args: ["schoolId"],
    value: member("assignments"),
  }),
  assignment: op<(schoolId: Id, assignmentId: Id) => Assignment>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}",
    args: ["schoolId", "assignmentId"],
    value: "body",
  }),
  createAssignment: op<(schoolId: Id, request: NewAssignment) => Assignment>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments",
    args: ["schoolId", "request"],
    body: "request",
    value: "body",
  }),
  publishAssignment: op<(schoolId: Id, assignmentId: Id, expectedRevision: number) => Assignment>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/publish",
    args: ["schoolId", "assignmentId", "expectedRevision"],
    body: ["expectedRevision"],
    value: "body",
  }),
  gradingQueue: op<(schoolId: Id, assignmentId: Id) => GradingQueue>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/grading-queue",
    args: ["schoolId", "assignmentId"],
    value: "body",
  }),
  runObjectiveGrading: op<(schoolId: Id, assignmentId: Id) => GradeRun>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/grade-runs",
    args: ["schoolId", "assignmentId"],
    value: "body",
  }),
  gradeItem: op<
    (schoolId: Id, assignmentId: Id, attemptId: Id, request: GradeRequest) => GradeOutcome
  >({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/attempts/{attemptId}/grade",
    args: ["schoolId", "assignmentId", "attemptId", "request"],
    body: "request",
    value: "body",
  }),
  postAnnouncement: op<(schoolId: Id, classroomId: Id, request: NewAnnouncement) => Announcement>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/classrooms/{classroomId}/announcements",
    args: ["schoolId", "classroomId", "request"],
    body: "request",
    value: "body",
  }),
  practicalAssignments: op<(schoolId: Id) => PracticalAssignment[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/practical-assignments",
    args: ["schoolId"],
    value: member("assignments"),
  }),
  practicalQueue: op<(schoolId: Id, assignmentId: Id) => PracticalQueue>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/practical-assignments/{assignmentId}/queue",
    args: ["schoolId", "assignmentId"],
    value: "body",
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
    value: "body",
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
