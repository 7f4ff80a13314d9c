import type { PracticeSummary } from "../../core/service/catalogue/progress";

export interface ChapterRow {
  chapterKey: string;
  sessions: number;
  latest: number | null;
  best: number | null;
  revisit: boolean;
}

export interface RevisitChapter {
  chapterKey: string;
  percent: number;
  gradedQuestions: number;
}

export interface ProgressView {
  /** Rounded percents of the full mocks, oldest first. */
  mocks: number[];
  ungraded: boolean;
  chapters: ChapterRow[];
  revisitNext: RevisitChapter | null;
}

const num = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? v : null);
const list = <T>(v: readonly T[] | null | undefined): readonly T[] => (Array.isArray(v) ? v : []);
const rounded = (score: { percent?: unknown } | null | undefined): number | null => {
  const p = num(score?.percent);
  return p === null ? null : Math.round(p);
};

/** Chapters without a latest percent sort after every chapter with one. */
const NO_PERCENT = 101;

export function progressView(summary: PracticeSummary): ProgressView {
  const trend = list(summary.mockTrend);
  const revisitList = list(summary.revisit?.chapters).filter(
    (c) => typeof c?.chapterKey === "string",
  );
  const revisitPercent = new Map(revisitList.map((c) => [c.chapterKey, num(c.percent)]));

  const chapters: ChapterRow[] = list(summary.chapters)
    .filter((c) => typeof c?.chapterKey === "string")
    .map((c) => ({
      chapterKey: c.chapterKey,
      sessions: num(c.sessions) ?? 0,
      latest: rounded(c.latest),
      best: rounded(c.best),
      revisit: revisitPercent.has(c.chapterKey),
    }));
  const orderOf = (row: ChapterRow): number =>
    row.revisit ? (revisitPercent.get(row.chapterKey) ?? NO_PERCENT) : (row.latest ?? NO_PERCENT);
  chapters.sort((a, b) => {
    if (a.revisit !== b.revisit) return a.revisit ? -1 : 1;
    const d = orderOf(a) - orderOf(b);
    if (d !== 0) return d;
    return a.chapterKey < b.chapterKey ? -1 : a.chapterKey > b.chapterKey ? 1 : 0;
  });

  let revisitNext: RevisitChapter | null = null;
  for (const c of revisitList) {
    const percent = num(c.percent);
    if (percent === null) continue;
    if (revisitNext === null || percent < revisitNext.percent) {
      revisitNext = {
        chapterKey: c.chapterKey,
        percent,
        gradedQuestions: num(c.gradedQuestions) ?? 0,
      };
    }
  }

  return {
    mocks: trend.flatMap((m) => {
      const p = rounded(m);
      return p === null ? [] : [p];
    }),
    ungraded: trend.some((m) => (num(m?.ungradedItems) ?? 0) > 0),
    chapters,
    revisitNext,
  };
}
