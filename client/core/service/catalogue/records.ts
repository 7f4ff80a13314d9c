// Wire records shared by several operation groups. Fields the client does not read are left open
// through `unknown`-valued members rather than guessed.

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

export type { UploadGrant, UploadTarget } from "../uploader";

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
  sheets: { sheet: string; headers: string[] }[];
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
