// A teacher's classes, papers and class tests.

import { list } from "../../shape";
import { assignmentShape, classroomShape, paperSummaryShape } from "../records";
import { member, read } from "../../mapping";
import { op } from "../../operation";
import type { Assignment, Classroom, Id, PaperSummary } from "../records";

/** A new class test: what the teacher sets of an assignment; the service adds the rest. */
export type NewAssignment = Pick<
  Assignment,
  | "classroomId"
  | "paperId"
  | "title"
  | "instructions"
  | "opensAt"
  | "closesAt"
  | "durationMinutes"
  | "attemptLimit"
  | "heldSolutions"
  | "boardRehearsal"
>;

export const teacherClasses = {
  classrooms: op<(schoolId: Id) => Classroom[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/classrooms",
    args: ["schoolId"],
    value: member("classrooms", list(classroomShape)),
  }),
  papers: op<(schoolId: Id) => PaperSummary[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/papers",
    args: ["schoolId"],
    value: member("papers", list(paperSummaryShape)),
  }),
  assignments: op<(schoolId: Id) => Assignment[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/assignments",
    args: ["schoolId"],
    value: member("assignments", list(assignmentShape)),
  }),
  assignment: op<(schoolId: Id, assignmentId: Id) => Assignment>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}",
    args: ["schoolId", "assignmentId"],
    value: read(assignmentShape),
  }),
  createAssignment: op<(schoolId: Id, request: NewAssignment) => Assignment>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments",
    args: ["schoolId", "request"],
    body: "request",
    value: read(assignmentShape),
  }),
  publishAssignment: op<(schoolId: Id, assignmentId: Id, expectedRevision: number) => Assignment>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/publish",
    args: ["schoolId", "assignmentId", "expectedRevision"],
    body: ["expectedRevision"],
    value: read(assignmentShape),
  }),
};
