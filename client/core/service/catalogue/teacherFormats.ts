import { str, num, anything, oneOf, list, record } from "../shape";
import { classLevelShape, formatVersionShape } from "./records";
import { member, read } from "../mapping";
import { op } from "../operation";
import type { FormatSection, FormatVersion, Id, IsoTime } from "./records";

export interface FormatView {
  version: FormatVersion;
  reviews: { compiledHash: string; reviewedAt: IsoTime }[];
}

export interface SlotDefault {
  classLevel: 11 | 12;
  purpose: string;
  slot: string;
  versionId: Id;
  revision: number;
}

export interface FormatDraftUpdate {
  expectedRevision: number;
  sections: FormatSection[];
}

export interface Readiness {
  state: "READY" | "NOT_READY" | "FORMAT_INVALID" | "STALE";
  snapshotId: Id;
  computedAt: IsoTime;
  formatVersionId: Id;
  estimate: unknown;
  cells: {
    chapterKey: string;
    responseType: string;
    marks: number;
    supply: number;
    demand: number;
  }[];
  shortCells: unknown;
  eligibleQuestions: number;
  exclusions: unknown;
}

// How each answer is read.
export const formatViewShape = record<FormatView>({
  version: formatVersionShape,
  reviews: list(
    record<FormatView["reviews"][number]>({
      compiledHash: str,
      reviewedAt: str,
    }),
  ),
});

export const slotDefaultShape = record<SlotDefault>({
  classLevel: classLevelShape,
  purpose: str,
  slot: str,
  versionId: str,
  revision: num,
});

export const readinessShape = record<Readiness>({
  state: oneOf("READY", "NOT_READY", "FORMAT_INVALID", "STALE"),
  snapshotId: str,
  computedAt: str,
  formatVersionId: str,
  estimate: anything,
  cells: list(
    record<Readiness["cells"][number]>({
      chapterKey: str,
      responseType: str,
      marks: num,
      supply: num,
      demand: num,
    }),
  ),
  shortCells: anything,
  eligibleQuestions: num,
  exclusions: anything,
});

// Paper formats: drafts, compilation, review, publication and defaults.
export const teacherFormats = {
  format: op<(schoolId: Id, versionId: Id) => FormatView>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/format-versions/{versionId}",
    args: ["schoolId", "versionId"],
    value: read(formatViewShape),
  }),
  fork: op<(schoolId: Id, sourceVersionId: Id) => FormatView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/formats",
    args: ["schoolId", "sourceVersionId"],
    body: ["sourceVersionId"],
    value: read(formatViewShape),
  }),
  updateDraft: op<(schoolId: Id, versionId: Id, request: FormatDraftUpdate) => FormatView>({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/format-versions/{versionId}",
    args: ["schoolId", "versionId", "request"],
    body: "request",
    value: read(formatViewShape),
  }),
  compile: op<(schoolId: Id, versionId: Id, expectedRevision: number) => FormatView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/format-versions/{versionId}/compile",
    args: ["schoolId", "versionId", "expectedRevision"],
    body: ["expectedRevision"],
    value: read(formatViewShape),
  }),
  approve: op<(schoolId: Id, versionId: Id, compiledHash: string) => FormatView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/format-versions/{versionId}/reviews",
    args: ["schoolId", "versionId", "compiledHash"],
    body: ["compiledHash"],
    value: read(formatViewShape),
  }),
  publish: op<
    (schoolId: Id, versionId: Id, expectedRevision: number, compiledHash: string) => FormatView
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/format-versions/{versionId}/publish",
    args: ["schoolId", "versionId", "expectedRevision", "compiledHash"],
    body: ["expectedRevision", "compiledHash"],
    value: read(formatViewShape),
  }),
  defaults: op<(schoolId: Id) => SlotDefault[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/format-defaults",
    args: ["schoolId"],
    value: member("defaults", list(slotDefaultShape)),
  }),
  setDefault: op<(schoolId: Id, versionId: Id, expectedRevision: number) => SlotDefault>({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/format-defaults",
    args: ["schoolId", "versionId", "expectedRevision"],
    body: ["versionId", "expectedRevision"],
    value: read(slotDefaultShape),
  }),
  readiness: op<(schoolId: Id, formatVersionId: Id) => Readiness>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/format-readiness",
    args: ["schoolId", "formatVersionId"],
    body: ["formatVersionId"],
    value: read(readinessShape),
  }),
};
