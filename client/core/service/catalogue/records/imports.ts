// Question imports: the import, its column mapping and its rows.

import {
  str,
  num,
  anything,
  oneOf,
  nullable,
  optional,
  list,
  dict,
  record,
  required,
} from "../../shape";
import type { QuestionType } from "../../../../shared/model/types";
import {
  classLevelShape,
  questionTypeShape,
  type ClassLevel,
  type Id,
  type IsoTime,
} from "./common";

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
