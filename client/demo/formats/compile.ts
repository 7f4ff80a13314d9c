import type {
  FormatPlan,
  FormatSection,
  FormatVersion,
} from "../../core/service/catalogue/records";
import { digest, stableJson } from "../bank/hash";

type Diagnostic = FormatPlan["diagnostics"][number];

const cell = (s: FormatSection, chapterKey: string) => s.chapterOffered[chapterKey] ?? 0;

/** The marks a section offers in all: its items times their marks. */
export function offeredMarks(s: FormatSection): number {
  return s.marksPerItem * s.offeredItems;
}

/** The marks a section counts: answer any `countedItems` of the items offered. */
export function countedMarks(s: FormatSection): number {
  return s.marksPerItem * Math.min(s.countedItems, s.offeredItems);
}

/**
 * The items a section offers follow its matrix: the marks offered across the chapters, in items
 * of the section's marks. A row that does not divide keeps its count and is reported by compile.
 */
export function itemsFromMatrix(s: FormatSection): number {
  const total = Object.values(s.chapterOffered).reduce((sum, v) => sum + v, 0);
  return total % s.marksPerItem === 0 ? total / s.marksPerItem : s.offeredItems;
}

/** Checks a format version and works out its plan: marks offered and counted per chapter. */
export function compilePlan(definition: FormatVersion["definition"]): FormatPlan {
  const { chapters, sections } = definition;
  const diagnostics: Diagnostic[] = [];
  const error = (code: string, sectionId: string | null, chapterKey: string | null) =>
    diagnostics.push({ severity: "error", code, sectionId, chapterKey });

  for (const s of sections) {
    const total = Object.values(s.chapterOffered).reduce((sum, v) => sum + v, 0);
    for (const key of Object.keys(s.chapterOffered)) {
      if (!chapters.includes(key)) error("CHAPTER_UNKNOWN", s.id, key);
    }
    if (total === 0) {
      error("SECTION_EMPTY", s.id, null);
      continue;
    }
    for (const key of chapters) {
      if (cell(s, key) % s.marksPerItem !== 0) error("CELL_NOT_WHOLE_ITEMS", s.id, key);
    }
    if (total !== offeredMarks(s)) error("SECTION_MARKS_MISMATCH", s.id, null);
    if (s.countedItems > s.offeredItems) error("COUNTED_EXCEEDS_OFFERED", s.id, null);
  }

  const plan: FormatPlan["chapters"] = {};
  for (const key of chapters) {
    let offered = 0;
    let countedMin = 0;
    let countedMax = 0;
    for (const s of sections) {
      const c = cell(s, key);
      // With a choice, the student may leave out up to the section's spare marks from here.
      const spare = offeredMarks(s) - countedMarks(s);
      offered += c;
      countedMin += Math.max(0, c - spare);
      countedMax += Math.min(c, countedMarks(s));
    }
    plan[key] = { offered, countedMin, countedMax };
    if (offered === 0)
      diagnostics.push({
        severity: "warning",
        code: "CHAPTER_NOT_OFFERED",
        sectionId: null,
        chapterKey: key,
      });
  }

  return {
    valid: diagnostics.every((d) => d.severity !== "error"),
    offeredMarks: sections.reduce((sum, s) => sum + offeredMarks(s), 0),
    countedMarks: sections.reduce((sum, s) => sum + countedMarks(s), 0),
    chapters: plan,
    diagnostics,
  };
}

/** The hash that names one compiled state of a version; approvals name it. */
export function compiledHashOf(version: FormatVersion): string {
  return `fh_${digest(stableJson([version.id, version.revision, version.definition]))}`;
}
