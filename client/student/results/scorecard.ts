import { isAnswered } from "../../shared/model/answers";
import type { Answer, AttemptItem, PracticeFeedback, QuestionType } from "../../shared/model/types";

export interface ScoreRow {
  key: string;
  awarded: number;
  max: number;
  selfCheckMax: number;
  unanswered: number;
}

interface Entry {
  sectionId: string;
  chapterKey: string;
  responseType: QuestionType;
  marks: number;
  correct: boolean | null;
  awarded: number | null;
  teacherMarks: number | null;
  answered: boolean;
  counted: boolean;
}

export interface Scorecard {
  bySection: ScoreRow[];
  byChapter: ScoreRow[];
  byType: ScoreRow[];
  /** The chapter that lost the largest share of its auto-checked marks; null when none did. */
  weakestChapter: string | null;
}

const num = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? v : null);

function entriesOf(
  items: readonly AttemptItem[],
  answers: readonly (Answer | undefined)[],
  feedback: readonly (PracticeFeedback | undefined)[],
): Entry[] {
  return items.map((item, i) => {
    const f = feedback[i];
    return {
      sectionId: item.sectionId,
      chapterKey: item.chapterKey,
      responseType: item.responseType,
      marks: num(item.marks) ?? 0,
      correct: typeof f?.correct === "boolean" ? f.correct : null,
      awarded: num(f?.awarded),
      teacherMarks: num(f?.teacherMarks),
      answered: isAnswered(answers[i]),
      counted: f?.counted !== false,
    };
  });
}

function rows(entries: readonly Entry[], keyOf: (e: Entry) => string): ScoreRow[] {
  const byKey = new Map<string, ScoreRow>();
  for (const e of entries) {
    if (!e.counted) continue;
    const key = keyOf(e);
    let row = byKey.get(key);
    if (!row) {
      row = { key, awarded: 0, max: 0, selfCheckMax: 0, unanswered: 0 };
      byKey.set(key, row);
    }
    if (!e.answered) row.unanswered += 1;
    if (e.teacherMarks !== null) {
      row.max += e.marks;
      row.awarded += e.teacherMarks;
    } else if (e.correct === null) {
      row.selfCheckMax += e.marks;
    } else {
      row.max += e.marks;
      row.awarded += e.awarded ?? (e.correct ? e.marks : 0);
    }
  }
  return [...byKey.values()];
}

export function weakestChapter(byChapter: readonly ScoreRow[]): string | null {
  let weakest: ScoreRow | null = null;
  for (const row of byChapter) {
    if (row.max <= 0) continue;
    const ratio = row.awarded / row.max;
    if (ratio >= 1) continue;
    if (weakest === null || ratio < weakest.awarded / weakest.max) weakest = row;
  }
  return weakest?.key ?? null;
}

/** The scorecard of a practice result, from the items, the answers and the feedback. */
export function scorecard(
  items: readonly AttemptItem[],
  answers: readonly (Answer | undefined)[],
  feedback: readonly (PracticeFeedback | undefined)[],
): Scorecard {
  const entries = entriesOf(items, answers, feedback);
  const byChapter = rows(entries, (e) => e.chapterKey);
  return {
    bySection: rows(entries, (e) => e.sectionId),
    byChapter,
    byType: rows(entries, (e) => e.responseType),
    weakestChapter: weakestChapter(byChapter),
  };
}
