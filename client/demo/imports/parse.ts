// Reads an uploaded question file into sheets of text cells. Loaded only when a file is read,
// so the parsing libraries never weigh on the app's start.
import Papa from "papaparse";
import readXlsxFile from "read-excel-file/universal";

export type FileKind = "xlsx" | "csv" | "json";

export interface ParsedSheet {
  sheet: string;
  headers: string[];
  // Data rows under the header, each as long as the header; every cell is text.
  rows: { number: number; cells: string[] }[];
}

export type ParseOutcome = { ok: true; sheets: ParsedSheet[] } | { ok: false; code: string };

export const MAX_ROWS = 5000;
export const CSV_SHEET = "questions";

const BOM = [0xef, 0xbb, 0xbf];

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

function utf8(bytes: Uint8Array): string | null {
  const body = BOM.every((b, i) => bytes[i] === b) ? bytes.subarray(3) : bytes;
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(body);
  } catch {
    return null;
  }
}

function cellText(value: unknown): string {
  if (value === null || value === undefined) return "";
  if (value instanceof Date) return value.toISOString().slice(0, 10);
  return String(value);
}

// The first row is the header; a sheet whose first row has no text, or names a column twice,
// cannot be matched to fields.
function toSheet(name: string, table: unknown[][]): ParsedSheet | "empty" | "invalid" {
  const nonBlank = table.filter((row) => row.some((c) => cellText(c).trim() !== ""));
  if (nonBlank.length === 0) return "empty";
  const headers = table[0]!.map((c) => cellText(c).trim());
  while (headers.length > 0 && headers[headers.length - 1] === "") headers.pop();
  if (headers.length === 0 || headers.every((h) => h === "" || /^[\d.\s-]+$/.test(h)))
    return "invalid";
  const folded = headers.filter((h) => h !== "").map((h) => h.toLowerCase());
  if (new Set(folded).size !== folded.length) return "invalid";
  const rows = table
    .slice(1)
    .map((row, i) => ({
      number: i + 2,
      cells: headers.map((_, c) => cellText(row[c])),
    }))
    .filter((row) => row.cells.some((c) => c.trim() !== ""));
  return { sheet: name, headers, rows };
}

function collect(tables: { name: string; table: unknown[][] }[]): ParseOutcome {
  const sheets: ParsedSheet[] = [];
  for (const { name, table } of tables) {
    const sheet = toSheet(name, table);
    if (sheet === "invalid") return { ok: false, code: "WORKBOOK_SHEET_INVALID" };
    if (sheet !== "empty") sheets.push(sheet);
  }
  if (sheets.length === 0) return { ok: false, code: "WORKBOOK_SHEET_INVALID" };
  if (sheets.reduce((n, s) => n + s.rows.length, 0) > MAX_ROWS)
    return { ok: false, code: "ROW_LIMIT_EXCEEDED" };
  return { ok: true, sheets };
}

function parseCsv(text: string): ParseOutcome {
  const parsed = Papa.parse<string[]>(text, { skipEmptyLines: "greedy" });
  if (parsed.errors.some((e) => e.type === "Quotes" || e.type === "Delimiter"))
    return { ok: false, code: "CSV_MALFORMED" };
  const width = parsed.data[0]?.length ?? 0;
  if (parsed.data.some((row) => row.length !== width)) return { ok: false, code: "CSV_MALFORMED" };
  return collect([{ name: CSV_SHEET, table: parsed.data }]);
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
  return collect([{ name: CSV_SHEET, table }]);
}

async function parseXlsx(bytes: Uint8Array): Promise<ParseOutcome> {
  let sheets: { sheet: string; data: unknown[][] }[];
  try {
    const copy = bytes.slice().buffer;
    sheets = await readXlsxFile(copy);
  } catch {
    // Not a ZIP, or a ZIP that is not a workbook.
    return { ok: false, code: "FILE_TYPE_UNSUPPORTED" };
  }
  return collect(sheets.map((s) => ({ name: s.sheet, table: s.data })));
}

/** Scans and reads an uploaded file; a refusal names the service's failure code. */
export async function parseUpload(kind: FileKind, bytes: Uint8Array): Promise<ParseOutcome> {
  if (bytes.length === 0) return { ok: false, code: "FILE_TOO_LARGE" };
  if (latin1(bytes).includes(EICAR)) return { ok: false, code: "FILE_REJECTED" };
  if (kind === "xlsx") return parseXlsx(bytes);
  const text = utf8(bytes);
  if (text === null) return { ok: false, code: "FILE_ENCODING_INVALID" };
  return kind === "csv" ? parseCsv(text) : parseJson(text);
}
