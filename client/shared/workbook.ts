import { strFromU8, unzipSync, zipSync } from "fflate";
import readXlsxFile from "read-excel-file/universal";

export interface WorkbookSheet {
  sheet: string;
  data: unknown[][];
  /** Hidden in the workbook (lookup lists, answer keys): not what the person means to bring in. */
  hidden: boolean;
}

// The reader inflates a large part of a workbook (over 512 KB) in a Web Worker it makes from a
// blob: address. The app's content policy allows no such worker, so such a read never ended.
// Inflated here and handed over stored, every part is read in the page.
function storedCopy(parts: Record<string, Uint8Array>): ArrayBuffer {
  return zipSync(parts, { level: 0 }).slice().buffer;
}

const ENTITIES: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'" };

// An attribute's text as written in the XML, with its entities and the workbook's own _xHHHH_
// escapes undone, so it compares equal to the name the reader gives the sheet.
function attributeText(raw: string): string {
  return raw
    .replace(/&(#x[0-9a-f]+|#\d+|\w+);/giu, (whole, name: string) => {
      if (name.startsWith("#x") || name.startsWith("#X"))
        return String.fromCodePoint(Number.parseInt(name.slice(2), 16));
      if (name.startsWith("#")) return String.fromCodePoint(Number.parseInt(name.slice(1), 10));
      return ENTITIES[name] ?? whole;
    })
    .replace(/_x([0-9a-f]{4})_/giu, (_, hex: string) =>
      String.fromCharCode(Number.parseInt(hex, 16)),
    );
}

function attribute(tag: string, name: string): string | null {
  const found = new RegExp(`\\s${name}\\s*=\\s*("([^"]*)"|'([^']*)')`, "u").exec(tag);
  return found ? attributeText(found[2] ?? found[3] ?? "") : null;
}

// The workbook part the package's relationships name, wherever the writer put it.
function workbookPart(parts: Record<string, Uint8Array>): string | undefined {
  const rels = parts["_rels/.rels"];
  const tags = rels ? strFromU8(rels).matchAll(/<(?:[\w.-]+:)?Relationship\s[^>]*>/gu) : [];
  for (const [tag] of tags) {
    const target = attribute(tag, "Target")?.replace(/^\//u, "");
    const part = target === undefined ? undefined : parts[target];
    if (attribute(tag, "Type")?.endsWith("/officeDocument") && part) return strFromU8(part);
  }
  const fallback = Object.keys(parts).find((name) => /(^|\/)workbook\.xml$/u.test(name));
  return fallback === undefined ? undefined : strFromU8(parts[fallback]!);
}

/** The names of the sheets a workbook marks hidden ("hidden" or "veryHidden"). */
export function hiddenSheetNames(workbookXml: string): Set<string> {
  const hidden = new Set<string>();
  for (const [tag] of workbookXml.matchAll(/<(?:[\w.-]+:)?sheet\s[^>]*>/gu)) {
    const state = attribute(tag, "state");
    const name = attribute(tag, "name");
    if (name !== null && state !== null && state !== "visible") hidden.add(name);
  }
  return hidden;
}

/** Every sheet of an .xlsx workbook, read in the page; throws when the bytes are no workbook. */
export async function readWorkbook(bytes: Uint8Array): Promise<WorkbookSheet[]> {
  const parts = unzipSync(bytes, { filter: (file) => /\.(xml|rels)$/.test(file.name) });
  const xml = workbookPart(parts);
  const hidden = xml === undefined ? new Set<string>() : hiddenSheetNames(xml);
  const sheets = await readXlsxFile(storedCopy(parts));
  return sheets.map(({ sheet, data }) => ({ sheet, data, hidden: hidden.has(sheet) }));
}

/**
 * A cell as the text it stands for. Dates come out of a workbook as instants at midnight UTC of
 * the day the cell shows, so their first ten characters are that day.
 */
export function cellText(value: unknown): string {
  if (value === null || value === undefined) return "";
  if (value instanceof Date)
    return Number.isNaN(value.getTime()) ? "" : value.toISOString().slice(0, 10);
  return String(value);
}

export const isBlankRow = (cells: readonly unknown[]) =>
  cells.every((c) => cellText(c).trim() === "");

export interface SheetWithRows extends WorkbookSheet {
  /** Rows with text in any cell, titles and headings included. */
  rows: number;
}

/**
 * The sheets a person sees that hold any text, in workbook order: the ones to read, or to choose
 * among when there are several.
 */
export function sheetsToRead(sheets: readonly WorkbookSheet[]): SheetWithRows[] {
  return sheets
    .filter((sheet) => !sheet.hidden)
    .map((sheet) => ({ ...sheet, rows: sheet.data.filter((row) => !isBlankRow(row)).length }))
    .filter((sheet) => sheet.rows > 0);
}
