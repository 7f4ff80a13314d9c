import type { ResultSummary } from "../../core/service/catalogue/student";

/** A released result with marks out of more than 0; only these carry a score. */
export function scoreOf(result: ResultSummary): { awarded: number; max: number } | null {
  const { awarded, max } = result;
  if (!result.released || awarded === null || max === null || max <= 0) return null;
  return { awarded, max };
}

export type ResultState = "released" | "awaiting" | "missed";

/**
 * The one reading of where a class test's result stands, for the rows, the tiles and the
 * progress counts alike: released when it shows a score; missed when there is nothing to mark
 * (the service says so, or released it without marks); else awaiting its result.
 */
export function resultStateOf(result: ResultSummary): ResultState {
  if (scoreOf(result)) return "released";
  if (result.missed === true || (result.released && result.awarded === null)) return "missed";
  return "awaiting";
}

export interface ResultsSummary {
  /** Mean percent of the scored results. */
  average: number;
  released: number;
  awaiting: number;
  missed: number;
  /** Highest rounded percent. */
  best: number;
}

/** The summary over a list of results; none while no result shows a score. */
export function resultsSummary(results: readonly ResultSummary[]): ResultsSummary | null {
  const percents = results.flatMap((r) => {
    const score = scoreOf(r);
    return score ? [(score.awarded / score.max) * 100] : [];
  });
  if (percents.length === 0) return null;
  const count = (state: ResultState) => results.filter((r) => resultStateOf(r) === state).length;
  return {
    average: percents.reduce((a, b) => a + b, 0) / percents.length,
    released: percents.length,
    awaiting: count("awaiting"),
    missed: count("missed"),
    best: Math.round(Math.max(...percents)),
  };
}

/** The released result with the highest percent (the first on a tie), for the home screen. */
export function bestReleased(
  results: readonly ResultSummary[],
): { title: string; percent: number } | null {
  let best: { title: string; percent: number } | null = null;
  for (const r of results) {
    const score = scoreOf(r);
    if (!score) continue;
    const percent = Math.round((score.awarded / score.max) * 100);
    if (best === null || percent > best.percent) best = { title: r.title, percent };
  }
  return best;
}
