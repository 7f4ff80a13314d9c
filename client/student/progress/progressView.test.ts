import type { PracticeSummary } from "../../core/service/catalogue/progress";
import { progressView } from "./progressView";

const score = (percent: number | null) => ({
  attemptId: "a",
  closedAt: "2026-07-01T10:00:00.000Z",
  awarded: 1,
  max: 2,
  percent,
});
const chapter = (chapterKey: string, latest: number | null) => ({
  chapterKey,
  sessions: 2,
  latest: latest === null ? null : score(latest),
  best: latest === null ? null : score(latest + 10),
});
const revisit = (chapterKey: string, percent: number) => ({
  chapterKey,
  gradedQuestions: 6,
  sessions: 2,
  awarded: 3,
  max: 6,
  percent,
});

const summary = (change: Partial<PracticeSummary>): PracticeSummary => ({
  classLevel: 11,
  sessions: 0,
  mockTrend: [],
  chapters: [],
  revisit: { rule: { minQuestions: 5, minSessions: 2, belowPercent: 60 }, chapters: [] },
  ...change,
});

describe("progress view", () => {
  it("puts revisit chapters first by their percent, then the rest by latest percent, none last, ties by key", () => {
    const view = progressView(
      summary({
        chapters: [
          chapter("c5", null),
          chapter("c4", 80),
          chapter("c3", 40.4),
          chapter("c2", 55),
          chapter("c1", 80),
          chapter("c0", 20),
        ],
        revisit: {
          rule: { minQuestions: 5, minSessions: 2, belowPercent: 60 },
          chapters: [revisit("c2", 50), revisit("c0", 20)],
        },
      }),
    );
    expect(view.chapters.map((c) => [c.chapterKey, c.revisit, c.latest])).toEqual([
      ["c0", true, 20],
      ["c2", true, 55],
      ["c3", false, 40],
      ["c1", false, 80],
      ["c4", false, 80],
      ["c5", false, null],
    ]);
    expect(view.revisitNext).toEqual({ chapterKey: "c0", percent: 20, gradedQuestions: 6 });
  });

  it("takes the first revisit chapter on a tie and none without any", () => {
    const tie = summary({
      revisit: {
        rule: { minQuestions: 5, minSessions: 2, belowPercent: 60 },
        chapters: [revisit("c2", 30), revisit("c1", 30)],
      },
    });
    expect(progressView(tie).revisitNext?.chapterKey).toBe("c2");
    expect(progressView(summary({})).revisitNext).toBeNull();
  });

  it("draws only the mocks with a percent and says when some answers wait for marks", () => {
    const view = progressView(
      summary({
        mockTrend: [
          { ...score(66.6), ungradedItems: 0 },
          { ...score(null), ungradedItems: 0 },
          { ...score(50), ungradedItems: 2 },
        ],
      }),
    );
    expect(view.mocks).toEqual([67, 50]);
    expect(view.ungraded).toBe(true);
  });
});
