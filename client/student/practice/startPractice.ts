import type { Navigate } from "../../core/frame/routes";
import { ok, type Result } from "../../core/result";
import type { PracticeMode } from "../../core/service/catalogue/student";
import type { QuestionType } from "../../shared/model/types";
import { isExamMode } from "../attempt/clock";
import type { ApiSlice } from "../../core/service";

export interface StartPracticeDeps {
  api: ApiSlice<{ student: "startPractice" }>;
  schoolId: string;
}

export interface PracticeChoice {
  mode: PracticeMode;
  chapterKeys?: string[];
  responseTypes?: QuestionType[];
}

/** Starts a practice attempt; answers the route that opens it in the player. */
export async function startPractice(
  deps: StartPracticeDeps,
  choice: PracticeChoice,
): Promise<Result<{ attemptId: string; examMode: boolean }>> {
  const res = await deps.api.student.startPractice(deps.schoolId, {
    mode: choice.mode,
    chapterKeys: choice.chapterKeys ?? [],
    responseTypes: choice.responseTypes ?? [],
  });
  if (!res.ok) return res;
  const { attempt } = res.value;
  // A timed full paper runs alone, as a Board paper would; everything else inside the frame.
  return ok({ attemptId: attempt.id, examMode: isExamMode(attempt) });
}

export function openAttempt(
  navigate: Navigate,
  started: { attemptId: string; examMode: boolean },
): void {
  navigate({ name: "exam", params: { attemptId: started.attemptId, examMode: started.examMode } });
}
