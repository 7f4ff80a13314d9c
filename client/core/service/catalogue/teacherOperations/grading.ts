// Grading a class test: the queue, the objective run and marking one item.

import {
  str,
  num,
  bool,
  anything,
  oneOf,
  nullable,
  optional,
  list,
  record,
  required,
} from "../../shape";
import { questionTypeShape } from "../records";
import { read } from "../../mapping";
import { op } from "../../operation";
import type { Id, IsoTime, QuestionType } from "../records";

export interface GradingItem {
  index: number;
  chapterKey: string;
  responseType: QuestionType;
  counted: boolean;
  status: "auto" | "pending" | "teacher";
  awarded: number | null;
  max: number;
  response: string | null;
  criteria: { id: string; description: string; max: number; awarded: number | null }[];
  feedback: string | null;
  stem: string;
  modelAnswer: string | null;
  pairs?: { left: string; key: string; chosen: string | null; marks: number; correct: boolean }[];
}

export interface GradingRow {
  membershipId: Id;
  displayName: string;
  standing: string;
  released: boolean;
  correction: unknown;
  correctedItems: unknown;
  status: "graded" | "pending" | "in_progress" | "not_started" | "offline";
  attemptId: Id | null;
  generation: number | null;
  awarded: number | null;
  assessedMax: number | null;
  pendingMax: number | null;
  items: GradingItem[];
}

export interface GradingQueue {
  assignmentId: Id;
  releasedAt: IsoTime | null;
  rows: GradingRow[];
}

export interface GradeRun {
  graded: number;
  unchanged: number;
  open: number;
}

/** The longest feedback a teacher may give on one item, in characters. */
export const FEEDBACK_MAX = 1000;

export interface GradeRequest {
  expectedGeneration: number | null;
  itemIndex: number;
  awarded: number;
  feedback: string;
  criteria?: { id: string; awarded: number }[];
}

export interface GradeOutcome {
  attemptId: Id;
  generation: number;
  source: string;
  awarded: number;
  assessedMax: number;
  pendingMax: number;
}

// How each answer is read.
export const gradingItemShape = record<GradingItem>({
  index: num,
  chapterKey: str,
  responseType: questionTypeShape,
  counted: bool,
  status: oneOf("teacher", "auto", "pending"),
  awarded: nullable(num),
  max: num,
  response: nullable(str),
  criteria: list(
    record<GradingItem["criteria"][number]>({
      id: required(str),
      description: str,
      max: num,
      awarded: nullable(num),
    }),
  ),
  feedback: nullable(str),
  stem: str,
  modelAnswer: nullable(str),
  pairs: optional(
    list(
      record<NonNullable<GradingItem["pairs"]>[number]>({
        left: str,
        key: str,
        chosen: nullable(str),
        marks: num,
        correct: bool,
      }),
    ),
  ),
});

export const gradingRowShape = record<GradingRow>({
  membershipId: required(str),
  displayName: str,
  standing: str,
  released: bool,
  correction: anything,
  correctedItems: anything,
  status: oneOf("pending", "graded", "in_progress", "not_started", "offline"),
  attemptId: nullable(str),
  generation: nullable(num),
  awarded: nullable(num),
  assessedMax: nullable(num),
  pendingMax: nullable(num),
  items: list(gradingItemShape),
});

export const gradingQueueShape = record<GradingQueue>({
  assignmentId: str,
  releasedAt: nullable(str),
  rows: list(gradingRowShape),
});

export const gradeRunShape = record<GradeRun>({
  graded: num,
  unchanged: num,
  open: num,
});

export const gradeOutcomeShape = record<GradeOutcome>({
  attemptId: required(str),
  generation: num,
  source: str,
  awarded: num,
  assessedMax: num,
  pendingMax: num,
});

export const teacherGrading = {
  gradingQueue: op<(schoolId: Id, assignmentId: Id) => GradingQueue>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/grading-queue",
    args: ["schoolId", "assignmentId"],
    value: read(gradingQueueShape),
  }),
  runObjectiveGrading: op<(schoolId: Id, assignmentId: Id) => GradeRun>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/grade-runs",
    args: ["schoolId", "assignmentId"],
    value: read(gradeRunShape),
  }),
  gradeItem: op<
    (schoolId: Id, assignmentId: Id, attemptId: Id, request: GradeRequest) => GradeOutcome
  >({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/attempts/{attemptId}/grade",
    args: ["schoolId", "assignmentId", "attemptId", "request"],
    body: "request",
    value: read(gradeOutcomeShape),
  }),
};
