// The student's class test results.

import {
  str,
  filled,
  num,
  bool,
  optional,
  nullable,
  list,
  record,
  required,
  type Check,
} from "../../shape";
import { isRecord } from "../../readers";
import { resultItemShape } from "../model";
import { read } from "../../mapping";
import { op } from "../../operation";
import type { Id, IsoTime, ResultItem } from "../records";

export interface ResultSummary {
  assignmentId: Id;
  title: string;
  closesAt: IsoTime;
  released: boolean;
  source: string;
  awarded: number | null;
  max: number | null;
  // True when there is nothing to mark: the student did not sit the test, or every attempt was
  // voided, and the test has closed. Absent from services that do not say it.
  missed?: boolean;
}

export interface ResultsList {
  results: ResultSummary[];
}

export interface ReleasedResult {
  assignmentId: Id;
  released: boolean;
  source: string;
  // Null for a student who did not sit the class test.
  awarded: number | null;
  max: number | null;
  items: ResultItem[];
  correction: ResultCorrection | null;
}

export interface ResultCorrection {
  correctedAt: IsoTime;
  reason: string;
}

// How each answer is read.
export const resultSummaryShape = record<ResultSummary>({
  // The result's row, its link and its counts all hang on it.
  assignmentId: required(filled),
  title: str,
  closesAt: str,
  released: bool,
  source: str,
  awarded: nullable(num),
  max: nullable(num),
  missed: optional(bool),
});

export const resultsListShape = record<ResultsList>({
  results: list(resultSummaryShape),
});

// The service words a correction as it likes; the client shows one only with its time and reason.
const correctionShape: Check<ResultCorrection | null> = Object.assign(
  (value: unknown) =>
    isRecord(value) && typeof value.correctedAt === "string" && typeof value.reason === "string"
      ? (value as unknown as ResultCorrection)
      : null,
  { whenAbsent: "null" as const },
);

export const releasedResultShape = record<ReleasedResult>({
  assignmentId: str,
  released: bool,
  source: str,
  awarded: nullable(num),
  max: nullable(num),
  items: list(resultItemShape),
  correction: correctionShape,
});

export const studentResults = {
  results: op<(schoolId: Id) => ResultsList>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/results",
    args: ["schoolId"],
    value: read(resultsListShape),
  }),
  result: op<(schoolId: Id, assignmentId: Id) => ReleasedResult>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/my-result",
    args: ["schoolId", "assignmentId"],
    value: read(releasedResultShape),
  }),
};
