import { member } from "../mapping";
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

// Paper formats: drafts, compilation, review, publication and defaults.
export const teacherFormats = {
  format: op<(schoolId: Id, versionId: Id) => FormatView>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/format-versions/{versionId}",
    args: ["schoolId", "versionId"],
    value: "body",
  }),
  fork: op<(schoolId: Id, sourceVersionId: Id) => FormatView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/formats",
    args: ["schoolId", "sourceVersionId"],
    body: ["sourceVersionId"],
    value: "body",
  }),
  updateDraft: op<(schoolId: Id, versionId: Id, request: FormatDraftUpdate) => FormatView>({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/format-versions/{versionId}",
    args: ["schoolId", "versionId", "request"],
    body: "request",
    value: "body",
  }),
  compile: op<(schoolId: Id, versionId: Id, expectedRevision: number) => FormatView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/format-versions/{versionId}/compile",
    args: ["schoolId", "versionId", "expectedRevision"],
    body: ["expectedRevision"],
    value: "body",
  }),
  approve: op<(schoolId: Id, versionId: Id, compiledHash: string) => FormatView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/format-versions/{versionId}/reviews",
    args: ["schoolId", "versionId", "compiledHash"],
    body: ["compiledHash"],
    value: "body",
  }),
  publish: op<
    (schoolId: Id, versionId: Id, expectedRevision: number, compiledHash: string) => FormatView
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/format-versions/{versionId}/publish",
    args: ["schoolId", "versionId", "expectedRevision", "compiledHash"],
    body: ["expectedRevision", "compiledHash"],
    value: "body",
  }),
  defaults: op<(schoolId: Id) => SlotDefault[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/format-defaults",
    args: ["schoolId"],
    value: member("defaults"),
  }),
  setDefault: op<(schoolId: Id, versionId: Id, expectedRevision: number) => SlotDefault>({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/format-defaults",
    args: ["schoolId", "versionId", "expectedRevision"],
    body: ["versionId", "expectedRevision"],
    value: "body",
  }),
  readiness: op<(schoolId: Id, formatVersionId: Id) => Readiness>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/format-readiness",
    args: ["schoolId", "formatVersionId"],
    body: ["formatVersionId"],
    value: "body",
  }),
};
