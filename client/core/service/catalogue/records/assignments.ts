// Class tests, their recipients and the class marks report.

import { str, num, bool, oneOf, nullable, list, record, required } from "../../shape";
import type { Id, IsoTime } from "./common";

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
