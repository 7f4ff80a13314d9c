import { str, num, oneOf, list, record, required } from "../shape";
import { importViewShape, uploadTargetShape } from "./records";
import { member, read } from "../mapping";
import { op } from "../operation";
import type {
  Id,
  ImportMapping,
  ImportView,
  RightsBasis,
  RowResolution,
  UploadTarget,
} from "./records";

/** The largest file an import may take: 10 MiB. */
export const IMPORT_MAX_BYTES = 10485760;

export interface NewFileImport {
  source: "file";
  curriculumId: Id;
  fileKind: "xlsx" | "csv" | "json";
  contentType: string;
  byteSize: number;
  defaultRightsBasis: RightsBasis | null;
}

export interface CreatedFileImport {
  view: ImportView;
  upload: UploadTarget;
}

export interface RowResolutionRequest {
  resolution: RowResolution;
  expectedRevision: number;
}

export interface CommitReport {
  created: number;
  versioned: number;
  skipped: { rowId: Id; reason: string }[];
}

export interface RollbackPreviewItem {
  rowId: Id;
  questionId: Id;
  versionId: Id;
  action: "keep" | "remove" | "retire";
  reason: string;
}

// How each answer is read.
export const createdFileImportShape = record<CreatedFileImport>({
  view: importViewShape,
  upload: uploadTargetShape,
});

export const commitReportShape = record<CommitReport>({
  created: num,
  versioned: num,
  skipped: list(
    record<CommitReport["skipped"][number]>({
      rowId: str,
      reason: str,
    }),
  ),
});

export const rollbackPreviewItemShape = record<RollbackPreviewItem>({
  rowId: str,
  questionId: required(str),
  versionId: str,
  action: oneOf("keep", "remove", "retire"),
  reason: str,
});

// One question import from a spreadsheet or file. The byte upload itself is not a service path
// and is added beside these entries by the facade.
export const teacherImports = {
  importView: op<(schoolId: Id, importId: Id) => ImportView>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/question-imports/{importId}",
    args: ["schoolId", "importId"],
    value: read(importViewShape),
  }),
  createFileImport: op<
    (schoolId: Id, request: NewFileImport, idempotencyKey?: string | null) => CreatedFileImport
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/question-imports",
    args: ["schoolId", "request", "idempotencyKey"],
    body: "request",
    headerArgs: { "Idempotency-Key": "idempotencyKey" },
    value: read(createdFileImportShape),
  }),
  confirmUpload: op<(schoolId: Id, importId: Id) => ImportView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/question-imports/{importId}/upload-complete",
    args: ["schoolId", "importId"],
    value: read(importViewShape),
  }),
  setMapping: op<
    (schoolId: Id, importId: Id, mapping: ImportMapping, expectedRevision: number) => ImportView
  >({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/question-imports/{importId}/mapping",
    args: ["schoolId", "importId", "mapping", "expectedRevision"],
    body: ["mapping", "expectedRevision"],
    value: read(importViewShape),
  }),
  dryRun: op<(schoolId: Id, importId: Id, expectedRevision: number) => ImportView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/question-imports/{importId}/dry-run",
    args: ["schoolId", "importId", "expectedRevision"],
    body: ["expectedRevision"],
    value: read(importViewShape),
  }),
  resolveRow: op<
    (schoolId: Id, importId: Id, rowId: Id, request: RowResolutionRequest) => ImportView
  >({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/question-imports/{importId}/rows/{rowId}",
    args: ["schoolId", "importId", "rowId", "request"],
    body: "request",
    value: read(importViewShape),
  }),
  commit: op<
    (
      schoolId: Id,
      importId: Id,
      dryRunHash: string,
      idempotencyKey: string,
    ) => { view: ImportView; report: CommitReport }
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/question-imports/{importId}/commit",
    args: ["schoolId", "importId", "dryRunHash", "idempotencyKey"],
    body: ["dryRunHash", "idempotencyKey"],
    value: read(
      record<{ view: ImportView; report: CommitReport }>({
        view: importViewShape,
        report: commitReportShape,
      }),
    ),
  }),
  cancel: op<(schoolId: Id, importId: Id, expectedRevision: number) => ImportView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/question-imports/{importId}/cancel",
    args: ["schoolId", "importId", "expectedRevision"],
    body: ["expectedRevision"],
    value: read(importViewShape),
  }),
  rollbackPreview: op<(schoolId: Id, importId: Id) => RollbackPreviewItem[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/question-imports/{importId}/rollback",
    args: ["schoolId", "importId"],
    value: member("items", list(rollbackPreviewItemShape)),
  }),
  rollback: op<(schoolId: Id, importId: Id, expectedRevision: number) => void>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/question-imports/{importId}/rollback",
    args: ["schoolId", "importId", "expectedRevision"],
    body: ["expectedRevision"],
    value: "none",
  }),
};
