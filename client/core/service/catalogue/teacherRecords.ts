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

// Practical evidence, observations, corrections and journal sign-off.
export const teacherRecords = {
  releasePracticals: op<(schoolId: Id, assignmentId: Id) => { releasedAt: IsoTime }>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/practical-assignments/{assignmentId}/release",
    args: ["schoolId", "assignmentId"],
    value: "body",
  }),
  journalProgress: op<(schoolId: Id, classroomId: Id) => JournalProgress>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/classrooms/{classroomId}/journal-progress",
    args: ["schoolId", "classroomId"],
    value: "body",
  }),
  evidenceFiles: op<(schoolId: Id, assignmentId: Id) => EvidenceFiles>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/practical-assignments/{assignmentId}/evidence-files",
    args: ["schoolId", "assignmentId"],
    value: "body",
  }),
  addObservation: op<
    (schoolId: Id, assignmentId: Id, membershipId: Id, note: string) => Record<string, unknown>
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/practical-assignments/{assignmentId}/observations",
    args: ["schoolId", "assignmentId", "membershipId", "note"],
    body: ["membershipId", "note"],
    value: "body",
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
    value: "body",
  }),
  signOffJournal: op<(schoolId: Id, classroomId: Id, membershipId: Id) => JournalSignoff>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/classrooms/{classroomId}/journals/{membershipId}/signoff",
    args: ["schoolId", "classroomId", "membershipId"],
    value: "body",
  }),
  reopenJournal: op<
    (schoolId: Id, classroomId: Id, signoffId: Id, reason: string) => { reopenedAt: IsoTime }
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/classrooms/{classroomId}/journal-signoffs/{signoffId}/reopen",
    args: ["schoolId", "classroomId", "signoffId", "reason"],
    body: ["reason"],
    value: "body",
  }),
};
