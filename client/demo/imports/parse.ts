// Reads an uploaded question file into sheets of text cells. Loaded only when a file is read,
// so the parsing libraries never weigh on the app's start.
import Papa from "papaparse";
import { decodeUtf8 } from "../../core/utf8";
import { cellText, readWorkbook } from "../../shared/workbook";
import { isFieldName } from "./fields";

export type FileKind = "xlsx" | "csv" | "json";

export interface ParsedSheet {
  sheet: string;
  headers: string[];
  // The row (line of a CSV file) the headers were taken from, counted from 1.
  headerRow: number;
  // Data rows under the header, each as long as the header; every cell is text. A row's number
  // is its own row in the sheet, or its first line in a CSV file. `dates` are the columns whose
  // cell the workbook holds as a date: its text is the day, not what the teacher typed.
  rows: { number: number; cells: string[]; dates?: number[] }[];
}

// A row as the file has it, with the number the teacher sees for it.
interface Line {
  number: number;
  cells: unknown[];
}

export type ParseOutcome = { ok: true; sheets: ParsedSheet[] } | { ok: false; code: string };

export const MAX_ROWS = 5000;
export const CSV_SHEET = "questions";
// A title, a date or a note often sits above the header; it is looked for this far down.
export const HEADER_SEARCH_ROWS = 10;
// A header names at least this many fields; a title naming one word of them is not one.
const HEADER_MIN_FIELDS = 2;

// The test signature antivirus scanners agree to flag; a file carrying it is refused. It is
// kept in two pieces so that this source file itself is never flagged.
const EICAR = ["X5O!P%@AP[4\\PZX54(P^)7CC)7}$", "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*"].join(
  "",
);

function latin1(bytes: Uint8Array): string {
  let out = "";
  for (let i = 0; i < bytes.length; i += 8192)
    out += String.fromCharCode(...bytes.subarray(i, i + 8192));
  return out;
}

const isBlank = (line: Line) => line.cells.every((c) => cellText(c).trim() === "");

const fieldsNamed = (line: Line) =>
  new Set(line.cells.map((c) => cellText(c).trim()).filter((h) => isFieldName(h))).size;

// The row near the top that names known fields, or -1.
const namedHeaderOf = (lines: Line[]) =>
  lines.slice(0, HEADER_SEARCH_ROWS).findIndex((line) => fieldsNamed(line) >= HEADER_MIN_FIELDS);

// The header is the first row near the top that names known fields; a sheet where none does
// keeps its first row, so the teacher still sees its columns to match.
function headerOf(lines: Line[]): number {
  return Math.max(namedHeaderOf(lines), 0);
}

// A sheet whose header row names a column twice, or only numbers, cannot be matched to fields.
function toSheet(name: string, table: Line[], search: boolean): ParsedSheet | "empty" | "invalid" {
  const lines = table.filter((line) => !isBlank(line));
  if (lines.length === 0) return "empty";
  const at = search ? headerOf(lines) : 0;
  const headers = lines[at]!.cells.map((c) => cellText(c).trim());
  while (headers.length > 0 && headers[headers.length - 1] === "") headers.pop();
  if (headers.length === 0 || headers.every((h) => h === "" || /^[\d.\s-]+$/.test(h)))
    return "invalid";
  const folded = headers.filter((h) => h !== "").map((h) => h.toLowerCase());
  if (new Set(folded).size !== folded.length) return "invalid";
  const rows = lines.slice(at + 1).map((line) => {
    const dates = headers.flatMap((_, c) => (line.cells[c] instanceof Date ? [c] : []));
    return {
      number: line.number,
      cells: headers.map((_, c) => cellText(line.cells[c])),
      ...(dates.length > 0 ? { dates } : {}),
    };
  });
  return { sheet: name, headers, headerRow: lines[at]!.number, rows };
}

// Spreadsheets are searched for their header row; a JSON file's first row is its keys.
function collect(tables: { name: string; table: Line[] }[], search = true): ParseOutcome {
  const sheets: ParsedSheet[] = [];
  for (const { name, table } of tables) {
    const sheet = toSheet(name, table, search);
    if (sheet === "invalid") return { ok: false, code: "WORKBOOK_SHEET_INVALID" };
    if (sheet !== "empty") sheets.push(sheet);
  }
  if (sheets.length === 0) return { ok: false, code: "WORKBOOK_SHEET_INVALID" };
  if (sheets.reduce((n, s) => n + s.rows.length, 0) > MAX_ROWS)
    return { ok: false, code: "ROW_LIMIT_EXCEEDED" };
  return { ok: true, sheets };
}

// Counted as a spreadsheet program counts them: CR LF, a lone LF or a lone CR ends a line.
function lineBreaks(text: string, from: number, to: number): number {
  let count = 0;
  for (let i = from; i < to; i += 1) {
    const c = text.charCodeAt(i);
    if (c === 10 || (c === 13 && text.charCodeAt(i + 1) !== 10)) count += 1;
  }
  return count;
}

/** A table as a sheet of rows numbered by table position (row 1 first). */
function numbered(table: unknown[][]): Line[] {
  return table.map((cells, i) => ({ number: i + 1, cells }));
}

// Each record is numbered by the file line it starts on, so blank lines and line breaks inside
// quoted cells leave the numbers the teacher's editor shows.
function parseCsv(text: string): ParseOutcome {
  const lines: Line[] = [];
  let malformed = false;
  let start = 0;
  let line = 1;
  Papa.parse<string[]>(text, {
    step: (result) => {
      if (result.errors.some((e) => e.type === "Quotes" || e.type === "Delimiter"))
        malformed = true;
      const end = result.meta.cursor;
      lines.push({ number: line, cells: result.data });
      line += lineBreaks(text, start, end);
      start = end;
    },
  });
  const kept = lines.filter((l) => !isBlank(l));
  const width = kept[0]?.cells.length ?? 0;
  if (malformed || kept.some((l) => l.cells.length !== width))
    return { ok: false, code: "CSV_MALFORMED" };
  return collect([{ name: CSV_SHEET, table: kept }]);
}

// A question-bank JSON file: {"schemaVersion": 1, "questions": [{field: value, ...}]}.
function parseJson(text: string): ParseOutcome {
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    return { ok: false, code: "JSON_MALFORMED" };
  }
  if (typeof data !== "object" || data === null || Array.isArray(data))
    return { ok: false, code: "JSON_MALFORMED" };
  const record = data as Record<string, unknown>;
  if (record.schemaVersion !== 1) return { ok: false, code: "SCHEMA_UNSUPPORTED" };
  const questions = record.questions;
  if (
    !Array.isArray(questions) ||
    !questions.every((q) => typeof q === "object" && q !== null && !Array.isArray(q))
  )
    return { ok: false, code: "JSON_MALFORMED" };
  const headers = [...new Set(questions.flatMap((q) => Object.keys(q as object)))];
  const table = [
    headers,
    ...questions.map((q) => headers.map((h) => (q as Record<string, unknown>)[h])),
  ];
  return collect([{ name: CSV_SHEET, table: numbered(table) }], false);
}

// The sheets that hold questions: hidden ones (answer keys, lookups) never, and a "Read me" or
// notes sheet is left out when another sheet's header names question fields. A workbook where
// none does keeps every shown sheet, so the teacher still sees its columns to match.
function questionSheets(sheets: { sheet: string; data: unknown[][]; hidden: boolean }[]) {
  const shown = sheets
    .filter((s) => !s.hidden)
    .map((s) => ({ name: s.sheet, table: numbered(s.data) }));
  const named = shown.filter(({ table }) => namedHeaderOf(table.filter((l) => !isBlank(l))) >= 0);
  return named.length > 0 ? named : shown;
}

async function parseXlsx(bytes: Uint8Array): Promise<ParseOutcome> {
  let sheets: { sheet: string; data: unknown[][]; hidden: boolean }[];
  try {
    sheets = await readWorkbook(bytes);
  } catch {
    // Not a ZIP, or a ZIP that is not a workbook.
    return { ok: false, code: "FILE_TYPE_UNSUPPORTED" };
  }
  return collect(questionSheets(sheets));
}

/** Scans and reads an uploaded file; a refusal names the service's failure code. */
export async function parseUpload(kind: FileKind, bytes: Uint8Array): Promise<ParseOutcome> {
  if (bytes.length === 0) return { ok: false, code: "FILE_TOO_LARGE" };
  if (latin1(bytes).includes(EICAR)) return { ok: false, code: "FILE_REJECTED" };
  if (kind === "xlsx") return parseXlsx(bytes);
  const text = decodeUtf8(bytes);
  if (!text.ok) return { ok: false, code: "FILE_ENCODING_INVALID" };
  return kind === "csv" ? parseCsv(text.value) : parseJson(text.value);
}
