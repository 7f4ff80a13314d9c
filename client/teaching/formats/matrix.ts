import type { FormatSection } from "../../core/service/catalogue/records";

/**
 * The teacher's changes to a format's matrix: the text of each changed cell, always blank (0) or
 * one or two digits. Any other input is ignored, so a cell keeps its last valid value.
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

/** The edits with a cell's new text, or the same edits when the text is not a value. */
export function editCell(
  edits: CellEdits,
  sectionId: string,
  chapterKey: string,
  text: string,
): CellEdits {
  if (cellValue(text) === null) return edits;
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

/** Whether some cell differs from the service's value. */
export function matrixChanged(sections: readonly FormatSection[], edits: CellEdits): boolean {
  for (const s of sections) {
    for (const [key, text] of edits) {
      const [sectionId, chapterKey] = key.split("\u0000") as [string, string];
      if (sectionId === s.id && cellValue(text) !== (s.chapterOffered[chapterKey] ?? 0))
        return true;
    }
  }
  return false;
}

/**
 * The sections to save: the service's own section objects, every member and unknown key kept,
 * with only the edited cells replaced (a cell set to 0 leaves the chapter out).
 */
export function sectionsToSave(
  sections: readonly FormatSection[],
  edits: CellEdits,
): FormatSection[] {
  const out: FormatSection[] = [];
  for (const s of sections) {
    const copy = structuredClone(s);
    for (const [key, text] of edits) {
      const [sectionId, chapterKey] = key.split("\u0000") as [string, string];
      if (sectionId !== s.id) continue;
      const value = cellValue(text) ?? 0;
      if (value > 0) copy.chapterOffered[chapterKey] = value;
      else delete copy.chapterOffered[chapterKey];
    }
    out.push(copy);
  }
  return out;
}
