// Reads a roster file chosen by the office into the text the paste box holds, so it can be
// checked there before anything is sent. Loaded only when a file is chosen, so the spreadsheet
// libraries never weigh on the app's start.
import Papa from "papaparse";
import { decodeUtf8 } from "../../core/utf8";
import { cellText, readWorkbook, sheetsToRead } from "../../shared/workbook";
import { readPastedRoster } from "./rosterPaste";

export const MAX_ROSTER_BYTES = 10 * 1024 * 1024;

export type RosterFileProblem = "empty" | "unsupported" | "too_large" | "unreadable";

/** A sheet of a workbook the office can read rows from, as the text the box would hold. */
export interface RosterSheet {
  name: string;
  /** The rows the text would send. */
  rows: number;
  text: string;
}

/**
 * A file's text; a workbook also names the shown sheets that hold rows, the first of them read
 * into `text`, so the office can choose another, and says how many sheets it has in all.
 */
export type RosterFileText =
  | { ok: true; text: string; sheets: RosterSheet[]; sheetsInFile: number }
  | { ok: false; problem: RosterFileProblem };

type Kind = "csv" | "xlsx";

function kindOf(name: string): Kind | null {
  const extension = name.slice(name.lastIndexOf(".") + 1).toLowerCase();
  return name.includes(".") && (extension === "csv" || extension === "xlsx") ? extension : null;
}

/** The first thing wrong with a chosen file, known before it is read. */
export function rosterFileProblem(file: { name: string; size: number }): RosterFileProblem | null {
  if (kindOf(file.name) === null) return "unsupported";
  if (file.size <= 0) return "empty";
  if (file.size > MAX_ROSTER_BYTES) return "too_large";
  return null;
}

function textOf(bytes: Uint8Array): string | null {
  const read = decodeUtf8(bytes);
  return read.ok ? read.value : null;
}

// Written the way a spreadsheet puts cells on the clipboard: tabs between, quotes where needed.
function sheetText(data: unknown[][]): string {
  return Papa.unparse(
    data.map((row) => row.map(cellText)),
    { delimiter: "\t", newline: "\n" },
  );
}

// Hidden sheets (lookup lists, old copies) are left out; they are not the register.
async function workbookSheets(
  bytes: ArrayBuffer,
): Promise<{ sheets: RosterSheet[]; all: number } | null> {
  try {
    const all = await readWorkbook(new Uint8Array(bytes));
    // Counted as the box would send them, so a register of 500 under a title reads 500.
    const sheets = sheetsToRead(all).map((s) => {
      const text = sheetText(s.data);
      return { name: s.sheet, rows: readPastedRoster(text).rows.length, text };
    });
    return { sheets, all: all.length };
  } catch {
    return null;
  }
}

/** The text of a .csv (UTF-8) or .xlsx (each shown sheet with any text) roster file. */
export async function readRosterFile(file: Blob & { name: string }): Promise<RosterFileText> {
  const problem = rosterFileProblem(file);
  if (problem !== null) return { ok: false, problem };
  let bytes: ArrayBuffer;
  try {
    bytes = await file.arrayBuffer();
  } catch {
    return { ok: false, problem: "unreadable" };
  }
  if (kindOf(file.name) === "xlsx") {
    const book = await workbookSheets(bytes);
    if (book === null) return { ok: false, problem: "unreadable" };
    const first = book.sheets[0];
    return first
      ? { ok: true, text: first.text, sheets: book.sheets, sheetsInFile: book.all }
      : { ok: false, problem: "empty" };
  }
  const text = textOf(new Uint8Array(bytes));
  if (text === null) return { ok: false, problem: "unreadable" };
  if (text.trim() === "") return { ok: false, problem: "empty" };
  return { ok: true, text, sheets: [], sheetsInFile: 0 };
}
