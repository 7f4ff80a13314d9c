import { str, num, bool, anything, someRecord, oneOf, list, record, required } from "../shape";
import { journalSignoffShape } from "./teacher";
import { read } from "../mapping";
import { op } from "../operation";
import type { JournalSignoff, PracticalGrade } from "./teacher";
import type { Id, IsoTime } from "./records";

export interface EvidenceFiles {
  available: boolean;
  files: {
    id: Id;
    membershipId: Id;
    versionNo: number;
    fileName: string;
    state: "pending" | "rejected" | "released";
    late: boolean;
  }[];
}

export interface JournalProgress {
  rows: {
    membershipId: Id;
    displayName: string;
    total: number;
    pending: number;
    met: boolean;
    unmet: string[];
    signed: boolean;
  }[];
}

export interface PracticalCorrectionRequest extends PracticalGrade {
  reason: string;
}

// How each answer is read.
export const journalProgressShape = record<JournalProgress>({
  rows: list(
    record<JournalProgress["rows"][number]>({
      membershipId: required(str),
      displayName: str,
      total: num,
      pending: num,
      met: bool,
      unmet: list(str),
      signed: bool,
    }),
  ),
});

export const evidenceFilesShape = record<EvidenceFiles>({
  available: bool,
  files: list(
    record<EvidenceFiles["files"][number]>({
      id: required(str),
      membershipId: required(str),
      versionNo: num,
      fileName: str,
      state: oneOf("pending", "rejected", "released"),
      late: bool,
    }),
  ),
});

// Practical evidence, observations, corrections and journal sign-off.
export const teacherRecords = {
  releasePracticals: op<(schoolId: Id, assignmentId: Id) => { releasedAt: IsoTime }>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/practical-assignments/{assignmentId}/release",
    args: ["schoolId", "assignmentId"],
    value: read(
      record<{ releasedAt: IsoTime }>({
        releasedAt: str,
      }),
    ),
  }),
  journalProgress: op<(schoolId: Id, classroomId: Id) => JournalProgress>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/classrooms/{classroomId}/journal-progress",
    args: ["schoolId", "classroomId"],
    value: read(journalProgressShape),
  }),
  evidenceFiles: op<(schoolId: Id, assignmentId: Id) => EvidenceFiles>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/practical-assignments/{assignmentId}/evidence-files",
    args: ["schoolId", "assignmentId"],
    value: read(evidenceFilesShape),
  }),
  addObservation: op<
    (schoolId: Id, assignmentId: Id, membershipId: Id, note: string) => Record<string, unknown>
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/practical-assignments/{assignmentId}/observations",
    args: ["schoolId", "assignmentId", "membershipId", "note"],
    body: ["membershipId", "note"],
    value: read(someRecord),
  }),
  correctPractical: op<
    (
      schoolId: Id,
      assignmentId: Id,
      membershipId: Id,
      request: PracticalCorrectionRequest,
    ) => { grade: unknown; correction: unknown }
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/practical-assignments/{assignmentId}/grades/{membershipId}/correction",
    args: ["schoolId", "assignmentId", "membershipId", "request"],
    body: "request",
    value: read(
      record<{ grade: unknown; correction: unknown }>({
        grade: anything,
        correction: anything,
      }),
    ),
  }),
  signOffJournal: op<(schoolId: Id, classroomId: Id, membershipId: Id) => JournalSignoff>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/classrooms/{classroomId}/journals/{membershipId}/signoff",
    args: ["schoolId", "classroomId", "membershipId"],
    value: read(journalSignoffShape),
  }),
  reopenJournal: op<
    (schoolId: Id, classroomId: Id, signoffId: Id, reason: string) => { reopenedAt: IsoTime }
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/classrooms/{classroomId}/journal-signoffs/{signoffId}/reopen",
    args: ["schoolId", "classroomId", "signoffId", "reason"],
    body: ["reason"],
    value: read(
      record<{ reopenedAt: IsoTime }>({
        reopenedAt: str,
      }),
    ),
  }),
};
