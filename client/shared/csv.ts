// CSV that spreadsheet programs read as plain data. Every cell is quoted, and a text cell that a
// spreadsheet would run as a formula (its first non-blank character is =, +, -, @, a tab, a
// carriage return or a line feed) starts with an apostrophe instead, so a student's name or
// answer can never become a command.

// Spaces before the sign do not stop a spreadsheet from reading a formula.
const FORMULA_START = /^\p{Zs}*[=+\-@\t\r\n]/u;

/** A cell: text, a number (written in its shortest form) or nothing (an empty cell). */
export type CsvCell = string | number | null | undefined;

export function csvCell(value: CsvCell): string {
  let text: string;
  if (typeof value === "number") {
    // JSON has no NaN or infinity; such a value is a fault upstream, not a figure to write.
    text = Number.isFinite(value) ? String(value) : "";
  } else if (typeof value === "string") {
    text = FORMULA_START.test(value) ? `'${value}` : value;
  } else {
    text = "";
  }
  return `"${text.replace(/"/g, '""')}"`;
}

/** Rows joined with CRLF, ending with one; a row with no cells is an empty line. */
export function toCsv(rows: readonly (readonly CsvCell[])[]): string {
  return rows.map((row) => row.map(csvCell).join(",") + "\r\n").join("");
}
