import type { ClassLevel } from "../../core/service/catalogue/records";
import type { PracticeSummary } from "../../core/service/catalogue/progress";
import type { PracticeFeedback } from "../../shared/model/types";
import { gradedOf } from "./grading";
import type { AttemptRecord } from "../../core/service";

/** A chapter needs revisiting after enough graded work below this share of the marks. */
export const REVISIT_RULE = { minQuestions: 5, minSessions: 2, belowPercent: 60 };

interface Graded {
  record: AttemptRecord;
  feedback: PracticeFeedback[];
}

interface Score {
  attemptId: string;
  closedAt: string;
  awarded: number;
  max: number;
  percent: number | null;
}

const percentOf = (awarded: number, max: number): number | null =>
  max > 0 ? Math.round((awarded / max) * 10000) / 100 : null;

/**
 * The practice summary from a student's closed practice, oldest first. Only auto-checked and
 * teacher-marked answers count; a student's own mark never does.
 */
export function practiceSummary(
  closed: readonly Graded[],
  classLevel: ClassLevel,
): PracticeSummary {
  const mockTrend: PracticeSummary["mockTrend"] = [];
  const byChapter = new Map<
    string,
    { scores: Score[]; graded: number; awarded: number; max: number }
  >();

  for (const { record, feedback } of closed) {
    const closedAt = record.closedAt ?? record.startedAt ?? "";
    const perChapter = new Map<string, { awarded: number; max: number; graded: number }>();
    let awarded = 0;
    let max = 0;
    let ungradedItems = 0;
    record.items.forEach((item, i) => {
      const f = feedback[i];
      if (!f || !f.counted) return;
      const graded = gradedOf(f, item.marks);
      if (!graded) {
        ungradedItems += 1;
        return;
      }
      awarded += graded.awarded;
      max += graded.max;
      const c = perChapter.get(item.chapterKey) ?? { awarded: 0, max: 0, graded: 0 };
      c.awarded += graded.awarded;
      c.max += graded.max;
      c.graded += 1;
      perChapter.set(item.chapterKey, c);
    });
    if (record.mode === "full") {
      mockTrend.push({
        attemptId: record.id,
        closedAt,
        awarded,
        max,
        percent: percentOf(awarded, max),
        ungradedItems,
      });
    }
    for (const [chapterKey, c] of perChapter) {
      if (c.max <= 0) continue;
      const entry = byChapter.get(chapterKey) ?? { scores: [], graded: 0, awarded: 0, max: 0 };
      entry.scores.push({
        attemptId: record.id,
        closedAt,
        awarded: c.awarded,
        max: c.max,
        percent: percentOf(c.awarded, c.max),
      });
      entry.graded += c.graded;
      entry.awarded += c.awarded;
      entry.max += c.max;
      byChapter.set(chapterKey, entry);
    }
  }

  const chapters = [...byChapter].map(([chapterKey, e]) => ({
    chapterKey,
    sessions: e.scores.length,
    latest: e.scores.at(-1) ?? null,
    best: e.scores.reduce<Score | null>(
      (best, s) => (best === null || (s.percent ?? -1) > (best.percent ?? -1) ? s : best),
      null,
    ),
  }));
  const revisit = [...byChapter]
    .map(([chapterKey, e]) => ({
      chapterKey,
      gradedQuestions: e.graded,
      sessions: e.scores.length,
      awarded: e.awarded,
      max: e.max,
      percent: percentOf(e.awarded, e.max),
    }))
    .filter(
      (c) =>
        c.gradedQuestions >= REVISIT_RULE.minQuestions &&
        c.sessions >= REVISIT_RULE.minSessions &&
        c.percent !== null &&
        c.percent < REVISIT_RULE.belowPercent,
    )
    .sort((a, b) => (a.percent ?? 0) - (b.percent ?? 0));

  return {
    classLevel,
    sessions: closed.length,
    mockTrend,
    chapters,
    revisit: { rule: { ...REVISIT_RULE }, chapters: revisit },
  };
}
