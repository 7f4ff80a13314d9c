import type { HeatCell } from "../../core/service/catalogue/teacherResults";

export type Band = "none" | "low" | "mid" | "high";

/** The band of a share of marks as the service sent it, before any rounding for display. */
export function bandOf(percent: number | null): Band {
  if (percent === null || !Number.isFinite(percent)) return "none";
  if (percent < 40) return "low";
  return percent < 70 ? "mid" : "high";
}

export interface HeatRow<C> {
  /** The test's id, or null for the row over all tests. */
  id: string | null;
  title: string;
  cells: ReadonlyMap<string, C>;
}

export interface HeatTable<C> {
  columns: string[];
  rows: HeatRow<C>[];
}

/**
 * One table of the heatmap: a column for each key in order of first appearance (tests first,
 * then the overall cells), a row per test in the service's order, then the overall row.
 */
export function heatTable<C extends HeatCell>(
  tests: readonly { assignmentId: string; title: string; cells: readonly C[] }[],
  overall: readonly C[],
  overallTitle: string,
  keyOf: (cell: C) => string,
): HeatTable<C> {
  const columns: string[] = [];
  const seen = new Set<string>();
  const byKey = (cells: readonly C[]) => {
    const map = new Map<string, C>();
    for (const cell of cells) {
      const key = keyOf(cell);
      if (!seen.has(key)) {
        seen.add(key);
        columns.push(key);
      }
      if (!map.has(key)) map.set(key, cell);
    }
    return map;
  };
  const rows: HeatRow<C>[] = tests.map((t) => ({
    id: t.assignmentId,
    title: t.title,
    cells: byKey(t.cells),
  }));
  rows.push({ id: null, title: overallTitle, cells: byKey(overall) });
  return { columns, rows };
}

/** The marks after a shown percent: "*" for few students first, then "†" for pending marks. */
export function cellMarks(cell: HeatCell | undefined): { few: boolean; pending: boolean } {
  return { few: cell?.lowSample === true, pending: (cell?.pendingMax ?? 0) > 0 };
}
