// Reads a roster file chosen by the office into the text the paste box holds, so it can be
// checked there before anything is sent. Loaded only when a file is chosen, so the spreadsheet
// libraries never weigh on the app's start.
import Papa from "papaparse";
import { decodeUtf8 } from "../../core/utf8";
import { readWorkbook } from "../../shared/workbook";

export const MAX_ROSTER_BYTES = 10 * 1024 * 1024;

export type RosterFileProblem = "empty" | "unsupported" | "too_large" | "unreadable";

export type RosterFileText = { ok: true; text: string } | { ok: false; problem: RosterFileProblem };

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

// Dates come out of a workbook as instants at midnight UTC of the day the cell shows.
function cellText(value: unknown): string {
  if (value === null || value === undefined) return "";
  if (value instanceof Date)
    return Number.isNaN(value.getTime()) ? "" : value.toISOString().slice(0, 10);
  return String(value);
}

async function workbookText(bytes: ArrayBuffer): Promise<string | null> {
  let sheets: { data: unknown[][] }[];
  try {
    sheets = await readWorkbook(new Uint8Array(bytes));
  } catch {
    return null;
  }
  const sheet = sheets.find((s) => s.data.some((row) => row.some((c) => cellText(c).trim())));
  if (!sheet) return "";
  // Written the way a spreadsheet puts cells on the clipboard: tabs between, quotes where needed.
  return Papa.unparse(
    sheet.data.map((row) => row.map(cellText)),
    { delimiter: "\t", newline: "\n" },
  );
}

/** The text of a .csv (UTF-8) or .xlsx (its first sheet with any text) roster file. */
export async function readRosterFile(file: Blob & { name: string }): Promise<RosterFileText> {
  const problem = rosterFileProblem(file);
  if (problem !== null) return { ok: false, problem };
  let bytes: ArrayBuffer;
  try {
    bytes = await file.arrayBuffer();
  } catch {
    return { ok: false, problem: "unreadable" };
  }
  const text =
    kindOf(file.name) === "xlsx" ? await workbookText(bytes) : textOf(new Uint8Array(bytes));
  if (text === null) return { ok: false, problem: "unreadable" };
  if (text.trim() === "") return { ok: false, problem: "empty" };
  return { ok: true, text };
}
