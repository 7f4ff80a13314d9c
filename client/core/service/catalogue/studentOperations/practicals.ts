// Practicals set to the student: their rubrics, marks and the submission of evidence.

import {
  str,
  filled,
  num,
  bool,
  nullable,
  optional,
  list,
  dict,
  record,
  required,
} from "../../shape";
import { rubricCriterionShape } from "../records";
import { read } from "../../mapping";
import { op } from "../../operation";
import type { Id, IsoTime, RubricCriterion } from "../records";

export interface StudentPractical {
  id: Id;
  title: string;
  instructions: string;
  closesAt: IsoTime | null;
  rubric: RubricCriterion[];
  submittedAt: IsoTime | null;
  // Sent by services that judge lateness when listing; the submission's answer always says.
  late?: boolean;
  released: boolean;
  marks: Record<string, number> | null;
  awarded: number | null;
  max: number | null;
  correction: { correctedAt: IsoTime; reason: string } | null;
}

export interface PracticalsList {
  practicals: StudentPractical[];
}

export interface PracticalSubmission {
  submittedAt: IsoTime;
  late: boolean;
}

/** The longest journal or practical evidence, in characters as a person counts them. */
export const MAX_EVIDENCE = 20000;

// How each answer is read.
export const studentPracticalShape = record<StudentPractical>({
  // Without its id a practical cannot be submitted to.
  id: required(filled),
  title: str,
  instructions: str,
  closesAt: nullable(str),
  rubric: list(rubricCriterionShape),
  submittedAt: nullable(str),
  late: optional(bool),
  released: bool,
  marks: nullable(dict(num)),
  awarded: nullable(num),
  max: nullable(num),
  correction: nullable(
    record<NonNullable<StudentPractical["correction"]>>({
      correctedAt: str,
      reason: str,
    }),
  ),
});

export const practicalsListShape = record<PracticalsList>({
  practicals: list(studentPracticalShape),
});

export const practicalSubmissionShape = record<PracticalSubmission>({
  submittedAt: str,
  late: bool,
});

export const studentPracticals = {
  practicals: op<(schoolId: Id) => PracticalsList>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/practicals",
    args: ["schoolId"],
    value: read(practicalsListShape),
  }),
  submitPractical: op<(schoolId: Id, assignmentId: Id, evidence: string) => PracticalSubmission>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/practical-assignments/{assignmentId}/submission",
    args: ["schoolId", "assignmentId", "evidence"],
    body: ["evidence"],
    value: read(practicalSubmissionShape),
  }),
};
