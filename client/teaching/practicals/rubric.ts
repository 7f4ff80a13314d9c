import type { RubricCriterion } from "../../core/service/catalogue/student";
import type { PracticalQueueRow } from "../../core/service/catalogue/teacher";
import { parseWholeNumber } from "../../core/ui/wholeNumber";

export type RubricFields = Readonly<Record<string, string>>;

export function rubricFieldsOf(
  rubric: readonly RubricCriterion[],
  row: PracticalQueueRow,
): RubricFields {
  return Object.fromEntries(
    rubric.map((c) => {
      const mark = row.marks[c.key];
      return [c.key, typeof mark === "number" ? String(mark) : ""];
    }),
  );
}

/** Every rubric key to its mark, blank fields as null; null while any field is not valid. */
export function rubricMarks(
  rubric: readonly RubricCriterion[],
  fields: RubricFields,
): Record<string, number | null> | null {
  const marks: Record<string, number | null> = {};
  for (const c of rubric) {
    const text = (fields[c.key] ?? "").trim();
    if (text === "") {
      marks[c.key] = null;
      continue;
    }
    const mark = parseWholeNumber(text, 0, c.max);
    if (mark === null) return null;
    marks[c.key] = mark;
  }
  return marks;
}

export type ReleaseGate = "open" | "unmarked" | "empty";

export function releaseGate(rows: readonly PracticalQueueRow[]): ReleaseGate {
  if (rows.some((r) => r.status === "submitted" || r.status === "pending")) return "unmarked";
  if (rows.every((r) => r.status === "not_submitted")) return "empty";
  return "open";
}
