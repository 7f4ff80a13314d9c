// Practicals a teacher sets: the assignments, their queues and the marks given.

import {
  str,
  num,
  bool,
  anything,
  oneOf,
  nullable,
  list,
  dict,
  record,
  required,
} from "../../shape";
import { rubricCriterionShape } from "../records";
import { member, read } from "../../mapping";
import { op } from "../../operation";
import type { Id, IsoTime, RubricCriterion } from "../records";

export interface PracticalAssignment {
  id: Id;
  taskId: Id;
  classroomId: Id;
  title: string;
  instructions: string;
  rubric: RubricCriterion[];
  rubricPolicy: unknown;
  taskHash: string;
  recipients: number;
  closesAt: IsoTime | null;
  createdAt: IsoTime;
}

export interface PracticalCorrection {
  reason: string;
  fromGeneration: number;
  toGeneration: number;
  correctedAt: IsoTime;
  flaggedSignoffId: Id | null;
}

export interface PracticalQueueRow {
  membershipId: Id;
  displayName: string;
  standing: "enrolled" | "withdrawn" | "inactive";
  status: "not_submitted" | "submitted" | "pending" | "graded";
  evidence: string | null;
  late: boolean;
  closesAt: IsoTime | null;
  submittedAt: IsoTime | null;
  generation: number;
  marks: Record<string, number | null>;
  awarded: number | null;
  pendingMax: number | null;
  observations: { note: string; createdAt: IsoTime }[];
  correction: PracticalCorrection | null;
}

export interface PracticalQueue {
  assignment: PracticalAssignment;
  releasedAt: IsoTime | null;
  rows: PracticalQueueRow[];
}

export interface PracticalGrade {
  expectedGeneration: number;
  marks: Record<string, number | null>;
}

// How each answer is read.
export const practicalAssignmentShape = record<PracticalAssignment>({
  id: required(str),
  taskId: str,
  classroomId: str,
  title: str,
  instructions: str,
  rubric: list(rubricCriterionShape),
  rubricPolicy: anything,
  taskHash: str,
  recipients: num,
  closesAt: nullable(str),
  createdAt: str,
});

export const practicalCorrectionShape = record<PracticalCorrection>({
  reason: str,
  fromGeneration: num,
  toGeneration: num,
  correctedAt: str,
  flaggedSignoffId: nullable(str),
});

export const practicalQueueRowShape = record<PracticalQueueRow>({
  membershipId: required(str),
  displayName: str,
  standing: oneOf("enrolled", "withdrawn", "inactive"),
  status: oneOf("pending", "graded", "not_submitted", "submitted"),
  evidence: nullable(str),
  late: bool,
  closesAt: nullable(str),
  submittedAt: nullable(str),
  generation: num,
  marks: dict(nullable(num)),
  awarded: nullable(num),
  pendingMax: nullable(num),
  observations: list(
    record<PracticalQueueRow["observations"][number]>({
      note: str,
      createdAt: str,
    }),
  ),
  correction: nullable(practicalCorrectionShape),
});

export const practicalQueueShape = record<PracticalQueue>({
  assignment: practicalAssignmentShape,
  releasedAt: nullable(str),
  rows: list(practicalQueueRowShape),
});

export const teacherPracticals = {
  practicalAssignments: op<(schoolId: Id) => PracticalAssignment[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/practical-assignments",
    args: ["schoolId"],
    value: member("assignments", list(practicalAssignmentShape)),
  }),
  practicalQueue: op<(schoolId: Id, assignmentId: Id) => PracticalQueue>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/practical-assignments/{assignmentId}/queue",
    args: ["schoolId", "assignmentId"],
    value: read(practicalQueueShape),
  }),
  gradePractical: op<
    (schoolId: Id, assignmentId: Id, membershipId: Id, request: PracticalGrade) => void
  >({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/practical-assignments/{assignmentId}/grades/{membershipId}",
    args: ["schoolId", "assignmentId", "membershipId", "request"],
    body: "request",
    value: "none",
  }),
};
