import type { FormatSection } from "../../core/service/catalogue/records";

/**
 * The teacher's changes to a format's matrix: the text of each changed cell, kept as typed. A
 * cell that is not yet a value ("7." on the way to "7.5", a lone "-") shows as invalid and holds
 * back the save, rather than being filtered keystroke by keystroke into some other number.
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

/** The edits with a cell's new text, whatever it is. */
export function editCell(
  edits: CellEdits,
  sectionId: string,
  chapterKey: string,
  text: string,
): CellEdits {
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

/** Whether a cell's typed text is not a value. */
export function cellInvalid(edits: CellEdits, sectionId: string, chapterKey: string): boolean {
  const text = edits.get(cellKey(sectionId, chapterKey));
  return text !== undefined && cellValue(text) === null;
}

/** Whether any typed cell is not a value: the matrix cannot be saved until each one is. */
export function matrixInvalid(edits: CellEdits): boolean {
  for (const text of edits.values()) if (cellValue(text) === null) return true;
  return false;
}

/**
 * Whether some cell differs from the service's value. An invalid cell counts as a change: what
 * the screen shows is no longer what the service would compile.
 */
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
      const value = cellValue(text);
      // Never sent: the save waits for every cell to be a value, and a bad one never becomes 0.
      if (value === null) continue;
      if (value > 0) copy.chapterOffered[chapterKey] = value;
      else delete copy.chapterOffered[chapterKey];
    }
    out.push(copy);
  }
  return out;
}
