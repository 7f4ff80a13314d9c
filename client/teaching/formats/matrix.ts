import type { FormatSection } from "../../core/service/catalogue/records";

/**
 * The teacher's changes to a format's matrix: the text typed into each cell, kept as typed.
 * A cell counts only when its whole text is blank (0) or one or two digits; anything else marks
 * it invalid, so "7.5" or "100" typed key by key can never leave 75 or 10 behind to be saved.
 */
export type CellEdits = ReadonlyMap<string, string>;

export const NO_EDITS: CellEdits = new Map();

export function cellKey(sectionId: string, chapterKey: string): string {
  return `${sectionId}\u0000${chapterKey}`;
}

/** The marks a cell's text stands for, or null when it is not a whole number from 0 to 99. */
export function cellValue(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === "") return 0;
  return /^\d{1,2}$/.test(trimmed) ? Number(trimmed) : null;
}

export function editCell(edits: CellEdits, sectionId: string, chapterKey: string, text: string) {
  const next = new Map(edits);
  next.set(cellKey(sectionId, chapterKey), text);
  return next;
}

/** What a cell shows: the text typed into it, else the service's value. */
export function cellText(edits: CellEdits, section: FormatSection, chapterKey: string): string {
  return (
    edits.get(cellKey(section.id, chapterKey)) ?? String(section.chapterOffered[chapterKey] ?? 0)
  );
}

export function isCellInvalid(edits: CellEdits, sectionId: string, chapterKey: string): boolean {
  const text = edits.get(cellKey(sectionId, chapterKey));
  return text !== undefined && cellValue(text) === null;
}

export interface MatrixState {
  // Some cell differs from the service's value, or holds text that is not a value.
  changed: boolean;
  invalid: boolean;
}

export function matrixState(sections: readonly FormatSection[], edits: CellEdits): MatrixState {
  let changed = false;
  let invalid = false;
  for (const s of sections) {
    for (const [key, text] of edits) {
      const [sectionId, chapterKey] = key.split("\u0000") as [string, string];
      if (sectionId !== s.id) continue;
      const value = cellValue(text);
      if (value === null) invalid = true;
      if (value !== (s.chapterOffered[chapterKey] ?? 0)) changed = true;
    }
  }
  return { changed, invalid };
}

/**
 * The sections to save: the service's own section objects, every member and unknown key kept,
 * with only the edited cells replaced (a cell set to 0 leaves the chapter out). Null while a
 * cell is invalid.
 */
export function sectionsToSave(
  sections: readonly FormatSection[],
  edits: CellEdits,
): FormatSection[] | null {
  const out: FormatSection[] = [];
  for (const s of sections) {
    const copy = structuredClone(s);
    for (const [key, text] of edits) {
      const [sectionId, chapterKey] = key.split("\u0000") as [string, string];
      if (sectionId !== s.id) continue;
      const value = cellValue(text);
      if (value === null) return null;
      if (value > 0) copy.chapterOffered[chapterKey] = value;
      else delete copy.chapterOffered[chapterKey];
    }
    out.push(copy);
  }
  return out;
}
