// A student's report of a faulty question.

import { someRecord } from "../../shape";
import { read } from "../../mapping";
import { op } from "../../operation";
import type { Id } from "../records";

export type QuestionReportCategory = "wrong_key" | "unclear" | "typo" | "out_of_scope" | "other";

export interface QuestionReport {
  versionId: Id;
  category: QuestionReportCategory;
  explanation: string;
}

export const studentQuestionReports = {
  reportQuestion: op<(schoolId: Id, request: QuestionReport) => Record<string, unknown>>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/question-reports",
    args: ["schoolId", "request"],
    body: "request",
    value: read(someRecord),
  }),
};
