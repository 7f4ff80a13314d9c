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

export const progress = {
  summary: op<(schoolId: Id) => PracticeSummary>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/practice-summary",
    args: ["schoolId"],
    value: "body",
  }),
};
