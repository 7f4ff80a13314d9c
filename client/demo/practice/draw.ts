import type { QuestionType } from "../../shared/model/types";
import type { PracticeVersion } from "./bank";

// Which questions a practice session is made of, and how they are laid out.

const OBJECTIVE: readonly QuestionType[] = [
  "single_choice",
  "multi_select",
  "true_false",
  "fill_blank",
  "matching_set",
];
const WRITTEN: readonly QuestionType[] = ["short_answer", "programming"];

/** A drill (chapter, type, mistakes, weak topics): objective questions, then a few written ones. */
export const DRILL_OBJECTIVE = 8;
export const DRILL_WRITTEN = 2;
/** A full practice paper runs against the clock, as the Board paper does. */
export const FULL_PAPER_MINUTES = 40;

export const isObjective = (v: PracticeVersion) => OBJECTIVE.includes(v.body.type);

/**
 * A Board-style paper from a pool: two questions of every objective type in section A and a
 * written one of each kind in B; null when the pool cannot fill it. `turn` draws a different set
 * each time.
 */
export function boardPaper(
  pool: readonly PracticeVersion[],
  turn: number,
): PracticeVersion[] | null {
  const take = (type: QuestionType, n: number) => {
    const of = pool.filter((v) => v.body.type === type);
    const from = of.length === 0 ? 0 : (turn * n) % of.length;
    return [...of.slice(from), ...of.slice(0, from)].slice(0, n);
  };
  const picked: PracticeVersion[] = [];
  for (const type of OBJECTIVE) {
    const of = take(type, 2);
    if (of.length === 0) return null;
    picked.push(...of);
  }
  const written = WRITTEN.flatMap((type) => take(type, 1));
  return written.length > 0 ? [...picked, ...written] : null;
}

/** The first few objective and written questions of a drill's choice. */
export function drill(versions: readonly PracticeVersion[]): PracticeVersion[] {
  return [
    ...versions.filter(isObjective).slice(0, DRILL_OBJECTIVE),
    ...versions.filter((v) => !isObjective(v)).slice(0, DRILL_WRITTEN),
  ];
}

// Objective questions first (section A), written ones after (section B).
export function sectioned(versions: readonly PracticeVersion[]) {
  const a = versions.filter(isObjective);
  const b = versions.filter((v) => !isObjective(v));
  return [
    ...(a.length ? [{ sectionId: "A", questionIds: a.map((v) => v.questionId) }] : []),
    ...(b.length ? [{ sectionId: "B", questionIds: b.map((v) => v.questionId) }] : []),
  ];
}

/** The questions of a practice attempt, as the attempt service takes them. */
export function attemptQuestions(versions: readonly PracticeVersion[]) {
  return versions.map((v) => ({
    questionId: v.questionId,
    versionId: v.versionId,
    chapterKey: v.chapterKey,
    stem: v.stem,
    marks: v.marks,
    body: v.body,
  }));
}
