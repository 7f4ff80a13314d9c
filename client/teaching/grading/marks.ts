import type { GradingItem } from "../../core/service/catalogue/teacher";
import { parseWholeNumber } from "../../core/ui/wholeNumber";

export { FEEDBACK_MAX } from "../../core/service/catalogue/teacher";

/** What a teacher typed for one item: the single mark, or one mark per criterion. */
export interface MarkFields {
  awarded: string;
  criteria: Readonly<Record<string, string>>;
}

export function fieldsOf(item: GradingItem): MarkFields {
  const text = (n: number | null) => (n === null ? "" : String(n));
  return {
    awarded: text(item.awarded),
    criteria: Object.fromEntries(item.criteria.map((c) => [c.id, text(c.awarded)])),
  };
}

export interface MarkTotal {
  awarded: number;
  criteria?: { id: string; awarded: number }[];
}

/**
 * The item's marks from the fields, or null while any field is not a whole number from 0 to its
 * maximum. With criteria the mark is their sum.
 */
export function totalOf(item: GradingItem, fields: MarkFields): MarkTotal | null {
  if (item.criteria.length === 0) {
    const awarded = parseWholeNumber(fields.awarded, 0, item.max);
    return awarded === null ? null : { awarded };
  }
  const criteria: { id: string; awarded: number }[] = [];
  for (const c of item.criteria) {
    const awarded = parseWholeNumber(fields.criteria[c.id] ?? "", 0, c.max);
    if (awarded === null) return null;
    criteria.push({ id: c.id, awarded });
  }
  return { awarded: criteria.reduce((s, c) => s + c.awarded, 0), criteria };
}
