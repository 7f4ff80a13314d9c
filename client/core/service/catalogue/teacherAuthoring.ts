import { str, num, bool, anything, oneOf, nullable, list, record, required } from "../shape";
import {
  classLevelShape,
  curriculumEntryShape,
  curriculumVersionShape,
  formatVersionShape,
  paperSummaryShape,
  questionTypeShape,
} from "./records";
import { questionBodyShape } from "./model";
import { member, read } from "../mapping";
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

/** Authored question text: the stem and the explanation. */
export const QUESTION_TEXT_MAX = 4000;
/** One option, one matching item, or one marking point's description. */
export const QUESTION_ITEM_MAX = 1000;
/** A model answer or starter code. */
export const QUESTION_CODE_MAX = 20000;
/** A reviewer's comment for the author. */
export const REVIEW_COMMENT_MAX = 2000;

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

// How each answer is read.
export const questionListEntryShape = record<QuestionListEntry>({
  questionId: required(str),
  classLevel: classLevelShape,
  chapterKey: str,
  type: questionTypeShape,
  stem: str,
  latestVersionId: str,
  latestState: oneOf("draft", "published", "in_review", "superseded"),
  currentVersionId: nullable(str),
  versions: num,
  missingOutcomes: bool,
  retired: bool,
  revision: num,
});

export const questionPageShape = record<QuestionPage>({
  questions: list(questionListEntryShape),
  nextAfter: nullable(str),
  totals: record<QuestionPage["totals"]>({
    policy: anything,
    eligibleQuestions: num,
    publishedVersions: num,
    retiredQuestions: num,
    draftQuestions: num,
  }),
});

export const questionContentShape = record<QuestionContent>({
  chapterKey: str,
  outcomeKeys: list(str),
  difficulty: oneOf("easy", "medium", "hard"),
  cognitiveLevel: oneOf("knowledge", "understanding", "application", "skill"),
  exposureClass: oneOf("practice_enabled", "held_assessment"),
  marks: num,
  stem: str,
  explanation: str,
  rights: record<QuestionContent["rights"]>({
    basis: oneOf("school_original", "licensed", "public_domain", "permission_granted"),
    note: str,
  }),
  body: questionBodyShape,
});

export const questionViewShape = record<QuestionView>({
  question: record<QuestionView["question"]>({
    id: required(str),
    curriculumId: str,
    classLevel: classLevelShape,
    currentVersionId: nullable(str),
    retiredAt: nullable(str),
    retiredReason: nullable(str),
    solutionExposed: bool,
    revision: num,
  }),
  version: record<QuestionView["version"]>({
    id: required(str),
    versionNo: num,
    parentVersionId: nullable(str),
    state: oneOf("draft", "published", "in_review", "superseded"),
    content: questionContentShape,
    contentHash: str,
    origin: anything,
    publishedAt: nullable(str),
    revision: num,
  }),
  reviews: list(
    record<QuestionView["reviews"][number]>({
      decision: oneOf("approved", "changes_requested"),
      contentHash: str,
      comment: nullable(str),
      reviewedAt: str,
    }),
  ),
  issues: list(anything),
  viewer: record<QuestionView["viewer"]>({
    authored: bool,
    publishNeedsReview: bool,
  }),
});

export const curriculumDetailShape = record<CurriculumDetail>({
  version: curriculumVersionShape,
  items: list(
    record<CurriculumDetail["items"][number]>({
      sourceKey: str,
      parentKey: nullable(str),
      kind: str,
      title: str,
      pdfPage: nullable(num),
      required: bool,
      review: anything,
    }),
  ),
  outcomes: list(
    record<CurriculumDetail["outcomes"][number]>({
      outcomeKey: str,
      chapterKey: str,
      text: str,
      origin: anything,
    }),
  ),
  scopeRevisions: anything,
  warnings: anything,
});

export const paperViewShape = record<PaperView>({
  paper: paperSummaryShape,
  issues: list(
    record<PaperView["issues"][number]>({
      code: str,
    }),
  ),
  totalMarks: num,
  choiceGroups: list(anything),
  reviews: list(
    record<PaperView["reviews"][number]>({
      decision: str,
      paperRevision: num,
    }),
  ),
  reviewRequired: bool,
});

// Questions, their review and publication, curricula, formats and papers.
export const teacherAuthoring = {
  questions: op<(schoolId: Id, page?: PageRequest | null) => QuestionPage>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/questions",
    args: ["schoolId", "page"],
    query: { from: "page", members: ["limit", "after"] },
    value: read(questionPageShape),
  }),
  question: op<(schoolId: Id, versionId: Id) => QuestionView>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/question-versions/{versionId}",
    args: ["schoolId", "versionId"],
    value: read(questionViewShape),
  }),
  createQuestion: op<
    (schoolId: Id, request: NewQuestion, idempotencyKey?: string | null) => QuestionView
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/questions",
    args: ["schoolId", "request", "idempotencyKey"],
    body: "request",
    headerArgs: { "Idempotency-Key": "idempotencyKey" },
    value: read(questionViewShape),
  }),
  submitQuestion: op<(schoolId: Id, versionId: Id, expectedRevision: number) => QuestionView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/question-versions/{versionId}/submit-review",
    args: ["schoolId", "versionId", "expectedRevision"],
    body: ["expectedRevision"],
    value: read(questionViewShape),
  }),
  reviewQuestion: op<(schoolId: Id, versionId: Id, request: QuestionReview) => QuestionView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/question-versions/{versionId}/reviews",
    args: ["schoolId", "versionId", "request"],
    body: "request",
    value: read(questionViewShape),
  }),
  publishQuestion: op<
    (schoolId: Id, versionId: Id, expectedRevision: number, contentHash: string) => QuestionView
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/question-versions/{versionId}/publish",
    args: ["schoolId", "versionId", "expectedRevision", "contentHash"],
    body: ["expectedRevision", "contentHash"],
    value: read(questionViewShape),
  }),
  curricula: op<(schoolId: Id) => CurriculumEntry[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/curricula",
    args: ["schoolId"],
    value: member("curricula", list(curriculumEntryShape)),
  }),
  curriculum: op<(schoolId: Id, curriculumId: Id) => CurriculumDetail>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/curricula/{curriculumId}",
    args: ["schoolId", "curriculumId"],
    value: read(curriculumDetailShape),
  }),
  formats: op<(schoolId: Id) => FormatVersion[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/formats",
    args: ["schoolId"],
    value: member("formats", list(formatVersionShape)),
  }),
  createPaper: op<(schoolId: Id, request: NewPaper) => PaperView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/papers",
    args: ["schoolId", "request"],
    body: "request",
    value: read(paperViewShape),
  }),
  paper: op<(schoolId: Id, paperId: Id) => PaperView>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/papers/{paperId}",
    args: ["schoolId", "paperId"],
    value: read(paperViewShape),
  }),
  publishPaper: op<(schoolId: Id, paperId: Id, expectedRevision: number) => PaperView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/papers/{paperId}/publish",
    args: ["schoolId", "paperId", "expectedRevision"],
    body: ["expectedRevision"],
    value: read(paperViewShape),
  }),
};
