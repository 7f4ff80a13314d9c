// Curricula and paper formats.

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
} from "../../shape";
import type { ProgrammingLanguage, QuestionType } from "../../../../shared/model/types";
import {
  classLevelShape,
  questionTypeShape,
  type ClassLevel,
  type Id,
  type IsoTime,
} from "./common";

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
