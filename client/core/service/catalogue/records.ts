// Wire records shared by several operation groups. Fields the client does not read are left open
// through `unknown`-valued members rather than guessed.

import {
  str,
  num,
  bool,
  anything,
  oneOf,
  openText,
  nullable,
  optional,
  list,
  dict,
  record,
  required,
} from "../shape";
import { questionTypes } from "../../../shared/model/types";

import type {
  Answer,
  AttemptItem,
  ChoiceGroup,
  ProgrammingLanguage,
  Question,
  QuestionType,
} from "../../../shared/model/types";

export type Id = string;
export type IsoTime = string;
export type IsoDate = string;
export type ClassLevel = 11 | 12;
export type Locale = "en" | "mr";
export type Role = "student" | "teacher" | "school_admin";

export interface LocalizedText {
  en: string;
  mr: string | null;
}

// The question and answer vocabulary is the model's; the wire records reuse it.
export type {
  Answer,
  AttemptItem,
  ChoiceGroup,
  MatchingPair,
  PracticeFeedback,
  ProgrammingLanguage,
  Question,
  QuestionBody,
  QuestionType,
  ResultItem,
  ReviewKey,
} from "../../../shared/model/types";
export type {
  Criterion as MarkingCriterion,
  LabelledEntry as ChoiceOption,
  ResultCriterion as CriterionMark,
} from "../../../shared/model/types";

export type AttemptPurpose = "assignment" | "practice";
export type AttemptState = "in_progress" | "submitted" | "expired";

export interface AttemptRecord {
  id: Id;
  purpose: AttemptPurpose;
  assignmentId?: Id | null;
  mode?: string;
  state: AttemptState;
  startedAt: IsoTime;
  expiresAt: IsoTime | null;
  closedAt: IsoTime | null;
  revision: number;
  writerEpoch: number;
  items: AttemptItem[];
  answers: Answer[];
  choiceGroups: ChoiceGroup[];
  countMarked: number[];
}

export interface AttemptView {
  attempt: AttemptRecord;
  questions: Question[];
  serverTime: IsoTime;
  writerGranted?: boolean;
}

export interface Classroom {
  id: Id;
  academicYearId: Id;
  name: string;
  standard: ClassLevel;
  medium: "en" | "mr" | "semi";
  teacherMembershipIds: Id[];
}

export interface NewClassroom {
  academicYearId: Id;
  name: string;
  standard: ClassLevel;
  medium: Classroom["medium"];
}

export type AssignmentState = "draft" | "published" | "cancelled";

export interface AssignmentRecipient {
  membershipId: Id;
  extraMinutes: number;
  approvalRef: string | null;
  extensionMinutes: number;
}

export interface Assignment {
  id: Id;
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
  state: AssignmentState;
  recipients: AssignmentRecipient[];
  revision: number;
  publishedAt: IsoTime | null;
  cancelledAt: IsoTime | null;
}

export interface RosterStudent {
  membershipId: Id;
  appUserId?: Id;
  displayName: string;
  username?: string;
  status: "active" | "suspended" | "deactivated" | (string & {});
  rollNumber: number | null;
  classroomIds: Id[];
}

export interface NewAnnouncement {
  text: LocalizedText;
  expiresAt: IsoTime;
}

export interface Announcement {
  id: Id;
  classroomId: Id;
  text: LocalizedText;
  createdAt: IsoTime;
  expiresAt: IsoTime;
}

export interface ClassMarksReport {
  assignmentId: Id;
  releasedAt: IsoTime | null;
  paperMax: number;
  asOf: IsoTime;
  summary: {
    recipients: number;
    included: number;
    pending: number;
    missing: number;
    mean: number | null;
    median: number | null;
    lowest: number | null;
    highest: number | null;
    lowSample: boolean;
  };
  rows: {
    membershipId: Id;
    displayName: string;
    status: string;
    awarded: number | null;
    assessedMax: number | null;
    pendingMax: number | null;
  }[];
}

export interface PaperSummary {
  id: Id;
  formatVersionId: Id;
  compiledHash: string;
  boardLabelled: boolean;
  readinessSnapshotId: Id | null;
  classLevel: ClassLevel;
  title: string;
  mode: "auto";
  seed: unknown;
  assemblerVersion: unknown;
  state: "draft" | "published";
  items: unknown[];
  publishedAt: IsoTime | null;
  revision: number;
  createdAt: IsoTime;
}

export interface CurriculumVersion {
  id: Id;
  academicYearId: Id;
  referenceKey: string;
  board: string;
  classLevel: ClassLevel;
  stream: string;
  subjectCode: string;
  medium: string;
  edition: string;
  seedStatus: string;
  selectedTracks: unknown;
  enrichmentTracks: unknown;
  frozenScopeRevision: number | null;
  revision: number;
}

export interface CurriculumEntry {
  version: CurriculumVersion;
}

export interface FormatSection {
  id: string;
  code: string;
  responseType: QuestionType;
  marksPerItem: number;
  offeredItems: number;
  countedItems: number;
  pairs?: number | null;
  language?: ProgrammingLanguage | null;
  chapterOffered: Record<string, number>;
}

export interface FormatPlan {
  valid: boolean;
  offeredMarks: number;
  countedMarks: number;
  chapters: Record<string, { offered: number; countedMin: number; countedMax: number }>;
  diagnostics: {
    severity: "error" | "warning";
    code: string;
    sectionId: string | null;
    chapterKey: string | null;
  }[];
}

export interface FormatVersion {
  id: Id;
  presetKey: string;
  originPresetKey: string | null;
  originRevision: number | null;
  parentVersionId: Id | null;
  label: string;
  title: { en: string; mr: string };
  chapterTitles: Record<string, string>;
  labelKind: "board_reference" | "school_custom";
  studentLabel: string;
  slot: string;
  evidence: unknown;
  overrides: unknown;
  state: "draft" | "published";
  compiledHash: string | null;
  compiledRevision: number | null;
  plan: FormatPlan | null;
  publishedAt: IsoTime | null;
  revision: number;
  definition: {
    classLevel: ClassLevel;
    subjectCode: string;
    component: string;
    purpose: string;
    chapters: string[];
    durationMinutes: number;
    sections: FormatSection[];
  };
}

import type { UploadGrant, UploadTarget } from "../uploader";
export type { UploadGrant, UploadTarget };

export interface UploadRequest {
  contentType: string;
  contentLength: number;
}

export type RightsBasis = "school_original" | "licensed" | "public_domain" | "permission_granted";

export interface ImportRecord {
  id: Id;
  curriculumId: Id;
  classLevel: ClassLevel;
  source: "file" | "starter_library" | "ai_extraction" | "ai_generation";
  state: string;
  fileKind: "xlsx" | "csv" | "json" | null;
  aiPages: unknown;
  byteSize: number | null;
  sourceHash: string | null;
  // `headerRow`: the row the headers were read from (counted from 1), and `rowCount` the rows
  // under it, when the service says.
  sheets: { sheet: string; headers: string[]; headerRow?: number; rowCount?: number }[];
  mapping: ImportMapping;
  mappingRevision: number;
  defaultRightsBasis: RightsBasis | null;
  parserVersion: unknown;
  dryRunHash: string | null;
  totals: {
    received: number;
    newQuestions: number;
    newVersions: number;
    skipped: number;
    duplicates: number;
    quarantined: number;
    rejected: number;
    pending: number;
    cells: number;
  } | null;
  failureCode: string | null;
  committedAt: IsoTime | null;
  rolledBackAt: IsoTime | null;
  revision: number;
  createdAt: IsoTime;
}

export interface ImportMapping {
  sheets: Record<string, Record<string, string>>;
}

export type RowResolution = "create" | "new_version" | "distinct" | "accept_draft" | "skip";

export interface ImportRow {
  id: Id;
  ordinal: number;
  ref: string;
  externalId: string | null;
  status: "new" | "duplicate_exact" | "duplicate_probable" | "quarantined" | "rejected";
  issues: { code: string; field: string }[];
  matches: Id[];
  sameAsRef: string | null;
  allowed: RowResolution[];
  resolution: RowResolution | "pending";
  content: { chapterKey: string; stem: string; marks: number; body: { type: QuestionType } } | null;
  starterVersionId: Id | null;
  questionId: Id | null;
  versionId: Id | null;
  outcome: "created" | "versioned" | "skipped" | null;
}

export interface ImportView {
  import: ImportRecord;
  rows: ImportRow[];
  ai: unknown;
}

export interface AcademicYear {
  id: Id;
  label: string;
  startsOn: IsoDate;
  endsOn: IsoDate;
  status: "planned" | "current" | "closed";
}

// How each answer is read.
export const questionTypeShape = oneOf(...questionTypes);
export const classLevelShape = oneOf(11, 12);

export const uploadTargetShape = record<UploadTarget>({
  url: str,
  method: str,
  headers: dict(str),
  expiresInSeconds: num,
});

export const uploadGrantShape = record<UploadGrant>({
  uploadKey: required(str),
  upload: uploadTargetShape,
});

export const academicYearShape = record<AcademicYear>({
  id: required(str),
  label: str,
  startsOn: str,
  endsOn: str,
  status: oneOf("planned", "current", "closed"),
});

export const classroomShape = record<Classroom>({
  id: required(str),
  academicYearId: str,
  name: str,
  standard: classLevelShape,
  medium: oneOf("en", "mr", "semi"),
  teacherMembershipIds: list(str),
});

export const rosterStudentShape = record<RosterStudent>({
  membershipId: required(str),
  appUserId: optional(str),
  displayName: str,
  username: optional(str),
  status: openText(),
  rollNumber: nullable(num),
  classroomIds: list(str),
});

export const assignmentRecipientShape = record<AssignmentRecipient>({
  membershipId: required(str),
  extraMinutes: num,
  approvalRef: nullable(str),
  extensionMinutes: num,
});

export const assignmentShape = record<Assignment>({
  id: required(str),
  classroomId: str,
  paperId: str,
  title: str,
  instructions: str,
  opensAt: str,
  closesAt: str,
  durationMinutes: num,
  attemptLimit: num,
  heldSolutions: bool,
  boardRehearsal: bool,
  state: oneOf("draft", "published", "cancelled"),
  recipients: list(assignmentRecipientShape),
  revision: num,
  publishedAt: nullable(str),
  cancelledAt: nullable(str),
});

export const classMarksReportShape = record<ClassMarksReport>({
  assignmentId: str,
  releasedAt: nullable(str),
  paperMax: num,
  asOf: str,
  summary: record<ClassMarksReport["summary"]>({
    recipients: num,
    included: num,
    pending: num,
    missing: num,
    mean: nullable(num),
    median: nullable(num),
    lowest: nullable(num),
    highest: nullable(num),
    lowSample: bool,
  }),
  rows: list(
    record<ClassMarksReport["rows"][number]>({
      membershipId: required(str),
      displayName: str,
      status: str,
      awarded: nullable(num),
      assessedMax: nullable(num),
      pendingMax: nullable(num),
    }),
  ),
});

export const localizedTextShape = record<LocalizedText>({
  en: str,
  mr: nullable(str),
});

export const announcementShape = record<Announcement>({
  id: required(str),
  classroomId: str,
  text: localizedTextShape,
  createdAt: str,
  expiresAt: str,
});

export const paperSummaryShape = record<PaperSummary>({
  id: required(str),
  formatVersionId: str,
  compiledHash: str,
  boardLabelled: bool,
  readinessSnapshotId: nullable(str),
  classLevel: classLevelShape,
  title: str,
  mode: oneOf("auto"),
  seed: anything,
  assemblerVersion: anything,
  state: oneOf("draft", "published"),
  items: list(anything),
  publishedAt: nullable(str),
  revision: num,
  createdAt: str,
});

export const curriculumVersionShape = record<CurriculumVersion>({
  id: required(str),
  academicYearId: str,
  referenceKey: str,
  board: str,
  classLevel: classLevelShape,
  stream: str,
  subjectCode: str,
  medium: str,
  edition: str,
  seedStatus: str,
  selectedTracks: anything,
  enrichmentTracks: anything,
  frozenScopeRevision: nullable(num),
  revision: num,
});

export const curriculumEntryShape = record<CurriculumEntry>({
  version: curriculumVersionShape,
});

export const formatPlanShape = record<FormatPlan>({
  valid: bool,
  offeredMarks: num,
  countedMarks: num,
  chapters: dict(
    record<FormatPlan["chapters"][string]>({
      offered: num,
      countedMin: num,
      countedMax: num,
    }),
  ),
  diagnostics: list(
    record<FormatPlan["diagnostics"][number]>({
      severity: oneOf("error", "warning"),
      code: str,
      sectionId: nullable(str),
      chapterKey: nullable(str),
    }),
  ),
});

export const formatSectionShape = record<FormatSection>({
  id: required(str),
  code: str,
  responseType: questionTypeShape,
  marksPerItem: num,
  offeredItems: num,
  countedItems: num,
  pairs: optional(nullable(num)),
  language: optional(nullable(oneOf("html", "javascript", "php", "sql"))),
  chapterOffered: dict(num),
});

export const formatVersionShape = record<FormatVersion>({
  id: required(str),
  presetKey: str,
  originPresetKey: nullable(str),
  originRevision: nullable(num),
  parentVersionId: nullable(str),
  label: str,
  title: record<FormatVersion["title"]>({
    en: str,
    mr: str,
  }),
  chapterTitles: dict(str),
  labelKind: oneOf("board_reference", "school_custom"),
  studentLabel: str,
  slot: str,
  evidence: anything,
  overrides: anything,
  state: oneOf("draft", "published"),
  compiledHash: nullable(str),
  compiledRevision: nullable(num),
  plan: nullable(formatPlanShape),
  publishedAt: nullable(str),
  revision: num,
  definition: record<FormatVersion["definition"]>({
    classLevel: classLevelShape,
    subjectCode: str,
    component: str,
    purpose: str,
    chapters: list(str),
    durationMinutes: num,
    sections: list(formatSectionShape),
  }),
});

export const importMappingShape = record<ImportMapping>({
  sheets: dict(dict(str)),
});

export const importRecordShape = record<ImportRecord>({
  id: required(str),
  curriculumId: str,
  classLevel: classLevelShape,
  source: oneOf("file", "starter_library", "ai_extraction", "ai_generation"),
  state: str,
  fileKind: nullable(oneOf("xlsx", "csv", "json")),
  aiPages: anything,
  byteSize: nullable(num),
  sourceHash: nullable(str),
  sheets: list(
    record<ImportRecord["sheets"][number]>({
      sheet: str,
      headers: list(str),
      headerRow: optional(num),
      rowCount: optional(num),
    }),
  ),
  mapping: importMappingShape,
  mappingRevision: num,
  defaultRightsBasis: nullable(
    oneOf("school_original", "licensed", "public_domain", "permission_granted"),
  ),
  parserVersion: anything,
  dryRunHash: nullable(str),
  totals: nullable(
    record<NonNullable<ImportRecord["totals"]>>({
      received: num,
      newQuestions: num,
      newVersions: num,
      skipped: num,
      duplicates: num,
      quarantined: num,
      rejected: num,
      pending: num,
      cells: num,
    }),
  ),
  failureCode: nullable(str),
  committedAt: nullable(str),
  rolledBackAt: nullable(str),
  revision: num,
  createdAt: str,
});

export const importRowShape = record<ImportRow>({
  id: required(str),
  ordinal: num,
  ref: str,
  externalId: nullable(str),
  status: oneOf("rejected", "new", "duplicate_exact", "duplicate_probable", "quarantined"),
  issues: list(
    record<ImportRow["issues"][number]>({
      code: str,
      field: str,
    }),
  ),
  matches: list(str),
  sameAsRef: nullable(str),
  allowed: list(oneOf("create", "new_version", "distinct", "accept_draft", "skip")),
  resolution: oneOf("pending", "create", "new_version", "distinct", "accept_draft", "skip"),
  content: nullable(
    record<NonNullable<ImportRow["content"]>>({
      chapterKey: str,
      stem: str,
      marks: num,
      body: record<NonNullable<ImportRow["content"]>["body"]>({
        type: questionTypeShape,
      }),
    }),
  ),
  starterVersionId: nullable(str),
  questionId: nullable(str),
  versionId: nullable(str),
  outcome: nullable(oneOf("created", "versioned", "skipped")),
});

export const importViewShape = record<ImportView>({
  import: importRecordShape,
  rows: list(importRowShape),
  ai: anything,
});
