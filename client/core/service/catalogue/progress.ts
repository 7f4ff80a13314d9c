import { str, num, nullable, list, record, required } from "../shape";
import { classLevelShape } from "./records";
import { read } from "../mapping";
import { op } from "../operation";
import type { ClassLevel, Id, IsoTime } from "./records";

export interface ChapterScore {
  attemptId: Id;
  closedAt: IsoTime;
  awarded: number;
  max: number;
  percent: number | null;
}

export interface PracticeSummary {
  classLevel: ClassLevel;
  sessions: number;
  mockTrend: (ChapterScore & { ungradedItems: number })[];
  chapters: {
    chapterKey: string;
    sessions: number;
    latest: ChapterScore | null;
    best: ChapterScore | null;
  }[];
  revisit: {
    rule: { minQuestions: number; minSessions: number; belowPercent: number };
    chapters: {
      chapterKey: string;
      gradedQuestions: number;
      sessions: number;
      awarded: number;
      max: number;
      percent: number | null;
    }[];
  };
}

// How each answer is read.
export const chapterScoreShape = record<ChapterScore>({
  attemptId: required(str),
  closedAt: str,
  awarded: num,
  max: num,
  percent: nullable(num),
});

export const practiceSummaryShape = record<PracticeSummary>({
  classLevel: classLevelShape,
  sessions: num,
  mockTrend: list(
    record<PracticeSummary["mockTrend"][number]>({
      attemptId: required(str),
      closedAt: str,
      awarded: num,
      max: num,
      percent: nullable(num),
      ungradedItems: num,
    }),
  ),
  chapters: list(
    record<PracticeSummary["chapters"][number]>({
      chapterKey: str,
      sessions: num,
      latest: nullable(chapterScoreShape),
      best: nullable(chapterScoreShape),
    }),
  ),
  revisit: record<PracticeSummary["revisit"]>({
    rule: record<PracticeSummary["revisit"]["rule"]>({
      minQuestions: num,
      minSessions: num,
      belowPercent: num,
    }),
    chapters: list(
      record<PracticeSummary["revisit"]["chapters"][number]>({
        chapterKey: str,
        gradedQuestions: num,
        sessions: num,
        awarded: num,
        max: num,
        percent: nullable(num),
      }),
    ),
  }),
});

export const progress = {
  summary: op<(schoolId: Id) => PracticeSummary>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/practice-summary",
    args: ["schoolId"],
    value: read(practiceSummaryShape),
  }),
};
