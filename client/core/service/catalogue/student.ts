import {
  str,
  num,
  bool,
  anything,
  someRecord,
  oneOf,
  nullable,
  optional,
  list,
  dict,
  record,
  required,
} from "../shape";
import { classLevelShape, questionTypeShape } from "./records";
import { resultItemShape } from "./model";
import { computedFromBody, computedFromList, member, textOf, read } from "../mapping";
import { op } from "../operation";
import type {
  AttemptPurpose,
  AttemptRecord,
  AttemptView,
  ClassLevel,
  Id,
  IsoTime,
  QuestionType,
  ResultItem,
} from "./records";

export interface StudentAssignment {
  id: Id;
  title: string;
  instructions: string;
  opensAt: IsoTime;
  closesAt: IsoTime;
  durationMinutes: number;
  extraMinutes: number;
  attemptLimit: number;
  attemptsUsed: number;
  openAttemptId: Id | null;
  items: number;
  window: "open" | "not_open" | "closed" | "cancelled";
  boardRehearsal: boolean;
  heldSolutions: boolean;
  serverTime: IsoTime;
}

export interface PracticeOptions {
  classLevel: ClassLevel;
  chapters: string[];
  chapterDefault: boolean;
  fullDefault: boolean;
  retryMistakesAvailable: boolean;
  weakChapters: string[];
  responseTypes: QuestionType[];
  examTourCompletedAt: IsoTime | null;
  availability?: {
    chapters: Record<string, number>;
    responseTypes: Record<string, number>;
  };
}

export type PracticeMode = "full" | "retry_mistakes" | "weak_topics" | "question_type" | "chapter";

export interface StartPracticeRequest {
  mode: PracticeMode;
  chapterKeys: string[];
  responseTypes: QuestionType[];
}

export interface AttemptHistoryQuery {
  purpose?: AttemptPurpose | null;
  state?: "in_progress" | "closed" | null;
  limit?: number | null;
  after?: string | null;
}

export interface AttemptHistoryPage {
  attempts: AttemptRecord[];
  nextAfter: string | null;
  serverTime: IsoTime;
}

export interface ResultSummary {
  assignmentId: Id;
  title: string;
  closesAt: IsoTime;
  released: boolean;
  source: string;
  awarded: number | null;
  max: number | null;
  // True when there is nothing to mark: the student did not sit the test, or every attempt was
  // voided, and the test has closed. Absent from services that do not say it.
  missed?: boolean;
}

export interface ResultsList {
  results: ResultSummary[];
}

export interface ReleasedResult {
  assignmentId: Id;
  released: boolean;
  source: string;
  // Null for a student who did not sit the class test.
  awarded: number | null;
  max: number | null;
  items: ResultItem[];
  correction: unknown;
}

export interface RubricCriterion {
  key: string;
  label: string;
  max: number;
}

export interface StudentPractical {
  id: Id;
  title: string;
  instructions: string;
  closesAt: IsoTime | null;
  rubric: RubricCriterion[];
  submittedAt: IsoTime | null;
  released: boolean;
  marks: Record<string, number> | null;
  awarded: number | null;
  max: number | null;
  correction: { correctedAt: IsoTime; reason: string } | null;
}

export interface PracticalsList {
  practicals: StudentPractical[];
}

export interface PracticalSubmission {
  submittedAt: IsoTime;
  late: boolean;
}

/** The longest journal or practical evidence, in characters as a person counts them. */
export const MAX_EVIDENCE = 20000;

export type JournalEntryStatus = "pending" | "accepted" | "changes_requested";

export interface JournalEntry {
  id: Id;
  trackKey: string;
  sopKey: string;
  version: number;
  evidence: string;
  practicalAssignmentId: Id | null;
  status: JournalEntryStatus;
  reviewReason: string | null;
  submittedAt: IsoTime;
  reviewedAt: IsoTime | null;
}

export interface JournalCompleteness {
  met: boolean;
  total: number;
  byTrack: Record<string, number>;
  unmet: string[];
}

export interface StudentJournal {
  classroomId: Id;
  standard: ClassLevel;
  entries: JournalEntry[];
  completeness: JournalCompleteness;
  pending: number;
  signoff: { state: string; [other: string]: unknown } | null;
}

export interface NewJournalEntry {
  trackKey: string;
  sopKey: string;
  evidence: string;
  expectedVersion: number;
  practicalAssignmentId: Id | null;
}

export type QuestionReportCategory = "wrong_key" | "unclear" | "typo" | "out_of_scope" | "other";

export interface QuestionReport {
  versionId: Id;
  category: QuestionReportCategory;
  explanation: string;
}

// The student's view of one class test; only `boardRehearsal` is read by the session itself.
export type StudentAssignmentView = Partial<StudentAssignment> & Record<string, unknown>;

// How each answer is read.
export const studentAssignmentShape = record<StudentAssignment>({
  id: required(str),
  title: str,
  instructions: str,
  opensAt: str,
  closesAt: str,
  durationMinutes: num,
  extraMinutes: num,
  attemptLimit: num,
  attemptsUsed: num,
  openAttemptId: nullable(str),
  items: num,
  window: oneOf("open", "closed", "cancelled", "not_open"),
  boardRehearsal: bool,
  heldSolutions: bool,
  serverTime: str,
});

export const studentAssignmentViewShape = record<StudentAssignmentView>({
  id: optional(str),
  title: optional(str),
  instructions: optional(str),
  opensAt: optional(str),
  closesAt: optional(str),
  durationMinutes: optional(num),
  extraMinutes: optional(num),
  attemptLimit: optional(num),
  attemptsUsed: optional(num),
  openAttemptId: optional(nullable(str)),
  items: optional(num),
  window: optional(oneOf("open", "closed", "cancelled", "not_open")),
  boardRehearsal: optional(bool),
  heldSolutions: optional(bool),
  serverTime: optional(str),
});

export const practiceOptionsShape = record<PracticeOptions>({
  classLevel: classLevelShape,
  chapters: list(str),
  chapterDefault: bool,
  fullDefault: bool,
  retryMistakesAvailable: bool,
  weakChapters: list(str),
  responseTypes: list(questionTypeShape),
  examTourCompletedAt: nullable(str),
  availability: optional(
    record<NonNullable<PracticeOptions["availability"]>>({
      chapters: dict(num),
      responseTypes: dict(num),
    }),
  ),
});

export const resultSummaryShape = record<ResultSummary>({
  assignmentId: str,
  title: str,
  closesAt: str,
  released: bool,
  source: str,
  awarded: nullable(num),
  max: nullable(num),
  missed: optional(bool),
});

export const resultsListShape = record<ResultsList>({
  results: list(resultSummaryShape),
});

export const releasedResultShape = record<ReleasedResult>({
  assignmentId: str,
  released: bool,
  source: str,
  awarded: nullable(num),
  max: nullable(num),
  items: list(resultItemShape),
  correction: anything,
});

export const rubricCriterionShape = record<RubricCriterion>({
  key: str,
  label: str,
  max: num,
});

export const studentPracticalShape = record<StudentPractical>({
  id: required(str),
  title: str,
  instructions: str,
  closesAt: nullable(str),
  rubric: list(rubricCriterionShape),
  submittedAt: nullable(str),
  released: bool,
  marks: nullable(dict(num)),
  awarded: nullable(num),
  max: nullable(num),
  correction: nullable(
    record<NonNullable<StudentPractical["correction"]>>({
      correctedAt: str,
      reason: str,
    }),
  ),
});

export const practicalsListShape = record<PracticalsList>({
  practicals: list(studentPracticalShape),
});

export const practicalSubmissionShape = record<PracticalSubmission>({
  submittedAt: str,
  late: bool,
});

export const journalEntryShape = record<JournalEntry>({
  id: required(str),
  trackKey: str,
  sopKey: str,
  version: num,
  evidence: str,
  practicalAssignmentId: nullable(str),
  status: oneOf("changes_requested", "pending", "accepted"),
  reviewReason: nullable(str),
  submittedAt: str,
  reviewedAt: nullable(str),
});

export const journalCompletenessShape = record<JournalCompleteness>({
  met: bool,
  total: num,
  byTrack: dict(num),
  unmet: list(str),
});

export const studentJournalShape = record<StudentJournal>({
  classroomId: str,
  standard: classLevelShape,
  entries: list(journalEntryShape),
  completeness: journalCompletenessShape,
  pending: num,
  signoff: nullable(
    record<NonNullable<StudentJournal["signoff"]>>({
      state: str,
    }),
  ),
});

export const student = {
  myAssignments: op<(schoolId: Id) => StudentAssignment[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/assignments",
    args: ["schoolId"],
    value: member("assignments", list(studentAssignmentShape)),
  }),
  myAssignment: op<(schoolId: Id, assignmentId: Id) => StudentAssignmentView>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/assignments/{assignmentId}",
    args: ["schoolId", "assignmentId"],
    value: read(studentAssignmentViewShape),
  }),
  startAssignment: op<(schoolId: Id, assignmentId: Id) => AttemptView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/attempts",
    args: ["schoolId", "assignmentId"],
    value: "body",
  }),
  practiceOptions: op<(schoolId: Id, classLevel?: ClassLevel | null) => PracticeOptions>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/practice-options",
    args: ["schoolId", "classLevel"],
    query: ["classLevel"],
    value: read(practiceOptionsShape),
  }),
  startPractice: op<(schoolId: Id, request: StartPracticeRequest) => AttemptView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/practice-sessions",
    args: ["schoolId", "request"],
    body: "request",
    value: "body",
  }),
  myAttempts: op<(schoolId: Id) => AttemptRecord[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/attempts",
    args: ["schoolId"],
    // Read record by record by the student's attempt readers.
    value: computedFromList("attempts", (items) => items as AttemptRecord[]),
  }),
  attemptHistory: op<(schoolId: Id, query: AttemptHistoryQuery) => AttemptHistoryPage>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/attempts",
    args: ["schoolId", "query"],
    query: { from: "query", members: ["purpose", "state", "limit", "after"] },
    value: computedFromBody(
      (body) => ({ ...body, nextAfter: body.nextAfter ?? null }) as AttemptHistoryPage,
    ),
  }),
  completeExamTour: op<() => void>({
    method: "POST",
    path: "/api/v1/account/exam-tour-completion",
    args: [],
    value: "none",
  }),
  results: op<(schoolId: Id) => ResultsList>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/results",
    args: ["schoolId"],
    value: read(resultsListShape),
  }),
  result: op<(schoolId: Id, assignmentId: Id) => ReleasedResult>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/my-result",
    args: ["schoolId", "assignmentId"],
    value: read(releasedResultShape),
  }),
  practicals: op<(schoolId: Id) => PracticalsList>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/practicals",
    args: ["schoolId"],
    value: read(practicalsListShape),
  }),
  submitPractical: op<(schoolId: Id, assignmentId: Id, evidence: string) => PracticalSubmission>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/practical-assignments/{assignmentId}/submission",
    args: ["schoolId", "assignmentId", "evidence"],
    body: ["evidence"],
    value: read(practicalSubmissionShape),
  }),
  journals: op<(schoolId: Id) => StudentJournal[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/journals",
    args: ["schoolId"],
    value: member("journals", list(studentJournalShape)),
  }),
  submitJournalEntry: op<(schoolId: Id, classroomId: Id, request: NewJournalEntry) => void>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/classrooms/{classroomId}/journal/entries",
    args: ["schoolId", "classroomId", "request"],
    body: "request",
    value: "none",
  }),
  journalCsv: op<(schoolId: Id, classroomId: Id) => string>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/classrooms/{classroomId}/journal/export",
    args: ["schoolId", "classroomId"],
    value: textOf("text/csv"),
  }),
  reportQuestion: op<(schoolId: Id, request: QuestionReport) => Record<string, unknown>>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/question-reports",
    args: ["schoolId", "request"],
    body: "request",
    value: read(someRecord),
  }),
};
