// CSV that spreadsheet programs read as plain data. Every cell is quoted, and a cell that a
// spreadsheet would run as a formula (=, +, -, @, or a leading tab or carriage return) starts
// with an apostrophe instead, so a name or an answer can never become a command.

const FORMULA_START = /^[=+\-@\t\r]/;

export type CsvCell = string | number | boolean | null | undefined;

export function csvCell(value: CsvCell): string {
  let text = value === null || value === undefined ? "" : String(value);
  if (typeof value === "string" && FORMULA_START.test(text)) text = `'${text}`;
  return `"${text.replace(/"/g, '""')}"`;
}

/** Rows joined with CRLF, ending with one. */
export function toCsv(rows: readonly (readonly CsvCell[])[]): string {
  return rows.map((row) => row.map(csvCell).join(",") + "\r\n").join("");
}
