import { member } from "../mapping";
import { op } from "../operation";
import type {
  ClassLevel,
  CurriculumEntry,
  CurriculumVersion,
  FormatVersion,
  Id,
  IsoTime,
  PaperSummary,
  QuestionBody,
  QuestionType,
  RightsBasis,
} from "./records";

export type VersionState = "draft" | "in_review" | "published" | "superseded";

export interface QuestionListEntry {
  questionId: Id;
  classLevel: ClassLevel;
  chapterKey: string;
  type: QuestionType;
  stem: string;
  latestVersionId: Id;
  latestState: VersionState;
  currentVersionId: Id | null;
  versions: number;
  missingOutcomes: boolean;
  retired: boolean;
  revision: number;
}

export interface QuestionPage {
  questions: QuestionListEntry[];
  nextAfter: string | null;
  totals: {
    policy: unknown;
    eligibleQuestions: number;
    publishedVersions: number;
    retiredQuestions: number;
    draftQuestions: number;
  };
}

export interface PageRequest {
  limit?: number;
  after?: string | null;
}

export interface QuestionContent {
  chapterKey: string;
  outcomeKeys: string[];
  difficulty: "easy" | "medium" | "hard";
  cognitiveLevel: "knowledge" | "understanding" | "application" | "skill";
  exposureClass: "practice_enabled" | "held_assessment";
  marks: number;
  stem: string;
  explanation: string;
  rights: { basis: RightsBasis; note: string };
  body: QuestionBody;
}

export interface QuestionView {
  question: {
    id: Id;
    curriculumId: Id;
    classLevel: ClassLevel;
    currentVersionId: Id | null;
    retiredAt: IsoTime | null;
    retiredReason: string | null;
    solutionExposed: boolean;
    revision: number;
  };
  version: {
    id: Id;
    versionNo: number;
    parentVersionId: Id | null;
    state: VersionState;
    content: QuestionContent;
    contentHash: string;
    origin: unknown;
    publishedAt: IsoTime | null;
    revision: number;
  };
  reviews: {
    decision: "approved" | "changes_requested";
    contentHash: string;
    comment: string | null;
    reviewedAt: IsoTime;
  }[];
  issues: unknown[];
  viewer: { authored: boolean; publishNeedsReview: boolean };
}

export interface NewQuestion {
  curriculumId: Id;
  content: QuestionContent;
}

export interface QuestionReview {
  contentHash: string;
  decision: "approved" | "changes_requested";
  comment?: string;
}

export interface CurriculumDetail {
  version: CurriculumVersion;
  items: {
    sourceKey: string;
    parentKey: string | null;
    kind: string;
    title: string;
    pdfPage: number | null;
    required: boolean;
    review: unknown;
  }[];
  outcomes: { outcomeKey: string; chapterKey: string; text: string; origin: unknown }[];
  scopeRevisions: unknown;
  warnings: unknown;
}

export interface NewPaper {
  mode: "auto";
  formatVersionId: Id;
  title: string;
}

export interface PaperView {
  paper: PaperSummary;
  issues: { code: string; [other: string]: unknown }[];
  totalMarks: number;
  choiceGroups: unknown[];
  reviews: { decision: string; paperRevision: number; [other: string]: unknown }[];
  reviewRequired: boolean;
}

// Questions, their review and publication, curricula, formats and papers.
export const teacherAuthoring = {
  questions: op<(schoolId: Id, page?: PageRequest | null) => QuestionPage>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/questions",
    args: ["schoolId", "page"],
    query: { from: "page", members: ["limit", "after"] },
    value: "body",
  }),
  question: op<(schoolId: Id, versionId: Id) => QuestionView>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/question-versions/{versionId}",
    args: ["schoolId", "versionId"],
    value: "body",
  }),
  createQuestion: op<
    (schoolId: Id, request: NewQuestion, idempotencyKey?: string | null) => QuestionView
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/questions",
    args: ["schoolId", "request", "idempotencyKey"],
    body: "request",
    headerArgs: { "Idempotency-Key": "idempotencyKey" },
    value: "body",
  }),
  submitQuestion: op<(schoolId: Id, versionId: Id, expectedRevision: number) => QuestionView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/question-versions/{versionId}/submit-review",
    args: ["schoolId", "versionId", "expectedRevision"],
    body: ["expectedRevision"],
    value: "body",
  }),
  reviewQuestion: op<(schoolId: Id, versionId: Id, request: QuestionReview) => QuestionView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/question-versions/{versionId}/reviews",
    args: ["schoolId", "versionId", "request"],
    body: "request",
    value: "body",
  }),
  publishQuestion: op<
    (schoolId: Id, versionId: Id, expectedRevision: number, contentHash: string) => QuestionView
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/question-versions/{versionId}/publish",
    args: ["schoolId", "versionId", "expectedRevision", "contentHash"],
    body: ["expectedRevision", "contentHash"],
    value: "body",
  }),
  curricula: op<(schoolId: Id) => CurriculumEntry[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/curricula",
    args: ["schoolId"],
    value: member("curricula"),
  }),
  curriculum: op<(schoolId: Id, curriculumId: Id) => CurriculumDetail>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/curricula/{curriculumId}",
    args: ["schoolId", "curriculumId"],
    value: "body",
  }),
  formats: op<(schoolId: Id) => FormatVersion[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/formats",
    args: ["schoolId"],
    value: member("formats"),
  }),
  createPaper: op<(schoolId: Id, request: NewPaper) => PaperView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/papers",
    args: ["schoolId", "request"],
    body: "request",
    value: "body",
  }),
  paper: op<(schoolId: Id, paperId: Id) => PaperView>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/papers/{paperId}",
    args: ["schoolId", "paperId"],
    value: "body",
  }),
  publishPaper: op<(schoolId: Id, paperId: Id, expectedRevision: number) => PaperView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/papers/{paperId}/publish",
    args: ["schoolId", "paperId", "expectedRevision"],
    body: ["expectedRevision"],
    value: "body",
  }),
};
