import { op } from "../operation";
import {
  readAttemptView,
  readBodyWith,
  readPracticeResult,
  readReceipt,
  readSubmitOutcome,
} from "./attemptReaders";
import type {
  Answer,
  AttemptView,
  Id,
  PracticeResult,
  Receipt,
  SaveResponsesAck,
  SubmitOutcome,
} from "./records";

export interface SaveResponsesRequest {
  expectedRevision: number;
  writerEpoch?: number;
  responses: { itemIndex: number; answer: Answer }[];
  selections?: { itemIndex: number; counted: boolean }[];
}

export interface SelfAssessment {
  itemIndex: number;
  awardedMarks: number;
}

// One attempt (class test or practice) of the signed-in student.
export const attempts = {
  get: op<(schoolId: Id, attemptId: Id) => AttemptView>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/attempts/{attemptId}",
    args: ["schoolId", "attemptId"],
    value: readBodyWith(readAttemptView),
  }),
  save: op<(schoolId: Id, attemptId: Id, request: SaveResponsesRequest) => SaveResponsesAck>({
    method: "PATCH",
    path: "/api/v1/schools/{schoolId}/attempts/{attemptId}/responses",
    args: ["schoolId", "attemptId", "request"],
    body: "request",
    // Read by the save cycle itself: an acknowledgement it cannot read may still mean the save
    // landed, which a refusal never does.
    value: "body",
  }),
  submit: op<(schoolId: Id, attemptId: Id) => SubmitOutcome>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/attempts/{attemptId}/submit",
    args: ["schoolId", "attemptId"],
    value: readBodyWith(readSubmitOutcome),
  }),
  takeOver: op<(schoolId: Id, attemptId: Id) => AttemptView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/attempts/{attemptId}/takeover",
    args: ["schoolId", "attemptId"],
    value: readBodyWith(readAttemptView),
  }),
  receipt: op<(schoolId: Id, attemptId: Id) => Receipt>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/attempts/{attemptId}/receipt",
    args: ["schoolId", "attemptId"],
    value: readBodyWith(readReceipt),
  }),
  result: op<(schoolId: Id, attemptId: Id) => PracticeResult>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/attempts/{attemptId}/result",
    args: ["schoolId", "attemptId"],
    value: readBodyWith(readPracticeResult),
  }),
  selfAssess: op<(schoolId: Id, attemptId: Id, request: SelfAssessment) => PracticeResult>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/attempts/{attemptId}/self-assessments",
    args: ["schoolId", "attemptId", "request"],
    body: "request",
    value: readBodyWith(readPracticeResult),
  }),
};
