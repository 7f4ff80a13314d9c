import { str, num, list, record, required } from "../shape";
import { classLevelShape, importRecordShape, importViewShape, questionTypeShape } from "./records";
import { member, read } from "../mapping";
import { op } from "../operation";
import type { ClassLevel, Id, ImportRecord, ImportView, IsoTime, QuestionType } from "./records";

export interface StarterEntry {
  starterQuestionId: Id;
  versionId: Id;
  versionNo: number;
  referenceKey: string;
  classLevel: ClassLevel;
  content: { chapterKey: string; stem: string; marks: number; body: { type: QuestionType } };
  publishedAt: IsoTime;
}

export interface StarterCopyRequest {
  curriculumId: Id;
  starterVersionIds: Id[];
}

// How each answer is read.
export const starterEntryShape = record<StarterEntry>({
  starterQuestionId: required(str),
  versionId: str,
  versionNo: num,
  referenceKey: str,
  classLevel: classLevelShape,
  content: record<StarterEntry["content"]>({
    chapterKey: str,
    stem: str,
    marks: num,
    body: record<StarterEntry["content"]["body"]>({
      type: questionTypeShape,
    }),
  }),
  publishedAt: str,
});

// The question library's imports and starter questions.
export const teacherLibrary = {
  imports: op<(schoolId: Id) => ImportRecord[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/question-imports",
    args: ["schoolId"],
    value: member("imports", list(importRecordShape)),
  }),
  starterQuestions: op<(schoolId: Id, classLevel?: ClassLevel | null) => StarterEntry[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/starter-questions",
    args: ["schoolId", "classLevel"],
    query: ["classLevel"],
    value: member("entries", list(starterEntryShape)),
  }),
  copyStarter: op<
    (schoolId: Id, request: StarterCopyRequest, idempotencyKey?: string | null) => ImportView
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/starter-copies",
    args: ["schoolId", "request", "idempotencyKey"],
    body: "request",
    headerArgs: { "Idempotency-Key": "idempotencyKey" },
    value: read(importViewShape),
  }),
};
