// The student's class tests: the list, one test, and starting an attempt at it.

import {
  str,
  filled,
  num,
  countOrNone,
  bool,
  oneOf,
  nullable,
  optional,
  list,
  record,
  required,
} from "../../shape";
import { member, read } from "../../mapping";
import { op } from "../../operation";
import { readAttemptView, readBodyWith } from "../attemptReaders";
import type { AttemptView, Id, IsoTime } from "../records";

export interface StudentAssignment {
  id: Id;
  title: string;
  instructions: string;
  opensAt: IsoTime;
  closesAt: IsoTime;
  durationMinutes: number;
  extraMinutes: number;
  attemptLimit: number;
  attemptsUsed: number;
  openAttemptId: Id | null;
  items: number;
  window: "open" | "not_open" | "closed" | "cancelled";
  boardRehearsal: boolean;
  heldSolutions: boolean;
  serverTime: IsoTime;
}

// The student's view of one class test; only `boardRehearsal` is read by the session itself.
export type StudentAssignmentView = Partial<StudentAssignment> & Record<string, unknown>;

// How each answer is read.
export const studentAssignmentShape = record<StudentAssignment>({
  // Without its id a test can be neither started nor resumed.
  id: required(filled),
  title: str,
  instructions: str,
  opensAt: str,
  closesAt: str,
  durationMinutes: num,
  extraMinutes: countOrNone,
  attemptLimit: num,
  attemptsUsed: num,
  openAttemptId: nullable(str),
  items: num,
  window: oneOf("open", "closed", "cancelled", "not_open"),
  boardRehearsal: bool,
  heldSolutions: bool,
  serverTime: str,
});

export const studentAssignmentViewShape = record<StudentAssignmentView>({
  id: optional(str),
  title: optional(str),
  instructions: optional(str),
  opensAt: optional(str),
  closesAt: optional(str),
  durationMinutes: optional(num),
  extraMinutes: optional(num),
  attemptLimit: optional(num),
  attemptsUsed: optional(num),
  openAttemptId: optional(nullable(str)),
  items: optional(num),
  window: optional(oneOf("open", "closed", "cancelled", "not_open")),
  boardRehearsal: optional(bool),
  heldSolutions: optional(bool),
  serverTime: optional(str),
});

export const studentAssignments = {
  myAssignments: op<(schoolId: Id) => StudentAssignment[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/assignments",
    args: ["schoolId"],
    value: member("assignments", list(studentAssignmentShape)),
  }),
  myAssignment: op<(schoolId: Id, assignmentId: Id) => StudentAssignmentView>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/assignments/{assignmentId}",
    args: ["schoolId", "assignmentId"],
    value: read(studentAssignmentViewShape),
  }),
  startAssignment: op<(schoolId: Id, assignmentId: Id) => AttemptView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/attempts",
    args: ["schoolId", "assignmentId"],
    value: readBodyWith(readAttemptView),
  }),
};
