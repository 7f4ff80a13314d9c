// Practice sessions and the student's own attempts.

import { str, bool, optional, list, dict, num, record, nullable } from "../../shape";
import { classLevelShape, questionTypeShape } from "../records";
import { computedFromBody, computedFromList, read } from "../../mapping";
import { op } from "../../operation";
import { readAttemptList, readAttemptView, readBodyWith } from "../attemptReaders";
import { UnreadableAnswer } from "../../readers";
import type {
  AttemptPurpose,
  AttemptRecord,
  AttemptView,
  ClassLevel,
  Id,
  IsoTime,
  QuestionType,
} from "../records";

export interface PracticeOptions {
  classLevel: ClassLevel;
  chapters: string[];
  chapterDefault: boolean;
  fullDefault: boolean;
  retryMistakesAvailable: boolean;
  weakChapters: string[];
  responseTypes: QuestionType[];
  examTourCompletedAt: IsoTime | null;
  availability?: {
    chapters: Record<string, number>;
    responseTypes: Record<string, number>;
  };
}

export type PracticeMode = "full" | "retry_mistakes" | "weak_topics" | "question_type" | "chapter";

export interface StartPracticeRequest {
  mode: PracticeMode;
  chapterKeys: string[];
  responseTypes: QuestionType[];
}

export interface AttemptHistoryQuery {
  purpose?: AttemptPurpose | null;
  state?: "in_progress" | "closed" | null;
  limit?: number | null;
  after?: string | null;
}

export interface AttemptHistoryPage {
  attempts: AttemptRecord[];
  nextAfter: string | null;
  serverTime: IsoTime;
}

// How the options are read.
export const practiceOptionsShape = record<PracticeOptions>({
  classLevel: classLevelShape,
  chapters: list(str),
  chapterDefault: bool,
  fullDefault: bool,
  retryMistakesAvailable: bool,
  weakChapters: list(str),
  responseTypes: list(questionTypeShape),
  examTourCompletedAt: nullable(str),
  availability: optional(
    record<NonNullable<PracticeOptions["availability"]>>({
      chapters: dict(num),
      responseTypes: dict(num),
    }),
  ),
});

export const studentPractice = {
  practiceOptions: op<(schoolId: Id, classLevel?: ClassLevel | null) => PracticeOptions>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/practice-options",
    args: ["schoolId", "classLevel"],
    query: ["classLevel"],
    value: read(practiceOptionsShape),
  }),
  startPractice: op<(schoolId: Id, request: StartPracticeRequest) => AttemptView>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/practice-sessions",
    args: ["schoolId", "request"],
    body: "request",
    value: readBodyWith(readAttemptView),
  }),
  myAttempts: op<(schoolId: Id) => AttemptRecord[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/attempts",
    args: ["schoolId"],
    value: computedFromList("attempts", readAttemptList),
  }),
  attemptHistory: op<(schoolId: Id, query: AttemptHistoryQuery) => AttemptHistoryPage>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/attempts",
    args: ["schoolId", "query"],
    query: { from: "query", members: ["purpose", "state", "limit", "after"] },
    value: computedFromBody((body): AttemptHistoryPage => {
      const nextAfter = body.nextAfter ?? null;
      if (nextAfter !== null && typeof nextAfter !== "string")
        throw new UnreadableAnswer("nextAfter");
      return {
        attempts: readAttemptList(body.attempts),
        nextAfter,
        serverTime: typeof body.serverTime === "string" ? body.serverTime : "",
      };
    }),
  }),
  completeExamTour: op<() => void>({
    method: "POST",
    path: "/api/v1/account/exam-tour-completion",
    args: [],
    value: "none",
  }),
};
