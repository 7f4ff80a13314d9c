import { computedFromBody, member, textOf } from "../mapping";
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
}

export interface ResultsList {
  results: ResultSummary[];
}

export interface ReleasedResult {
  assignmentId: Id;
  released: boolean;
  source: string;
  awarded: number;
  max: number;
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

export const student = {
  myAssignments: op<(schoolId: Id) => StudentAssignment[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/assignments",
    args: ["schoolId"],
    value: member("assignments"),
  }),
  myAssignment: op<(schoolId: Id, assignmentId: Id) => StudentAssignmentView>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/assignments/{assignmentId}",
    args: ["schoolId", "assignmentId"],
    value: "body",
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
    value: "body",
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
    value: member("attempts"),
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
    value: "body",
  }),
  result: op<(schoolId: Id, assignmentId: Id) => ReleasedResult>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/my-result",
    args: ["schoolId", "assignmentId"],
    value: "body",
  }),
  practicals: op<(schoolId: Id) => PracticalsList>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/practicals",
    args: ["schoolId"],
    value: "body",
  }),
  submitPractical: op<(schoolId: Id, assignmentId: Id, evidence: string) => PracticalSubmission>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/practical-assignments/{assignmentId}/submission",
    args: ["schoolId", "assignmentId", "evidence"],
    body: ["evidence"],
    value: "body",
  }),
  journals: op<(schoolId: Id) => StudentJournal[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/journals",
    args: ["schoolId"],
    value: member("journals"),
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
    value: "body",
  }),
};
