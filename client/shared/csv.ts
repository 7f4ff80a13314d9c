// CSV that spreadsheet programs read as plain data (RFC 4180). A text cell that a spreadsheet would
// run as a formula (its first non-blank character is =, +, -, @, a tab, a carriage return or a
// line feed) starts with an apostrophe instead, so a student's name or answer can never become a
// command. Only cells that need it are quoted: those with a comma, a double quote or a line
// break, and every guarded one, so the apostrophe stays with the text.

// Spaces before the sign do not stop a spreadsheet from reading a formula.
const FORMULA_START = /^\p{Zs}*[=+\-@\t\r\n]/u;

/** A cell: text, a number (written in its shortest form) or nothing (an empty cell). */
export type CsvCell = string | number | null | undefined;

export function csvCell(value: CsvCell): string {
  if (typeof value === "number") {
    // JSON has no NaN or infinity; such a value is a fault upstream, not a figure to write.
    return Number.isFinite(value) ? String(value) : "";
  }
  if (typeof value !== "string") return "";
  const guarded = FORMULA_START.test(value);
  const text = guarded ? `'${value}` : value;
  return guarded || /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** Rows joined with CRLF, ending with one; a row with no cells is an empty line. */
export function toCsv(rows: readonly (readonly CsvCell[])[]): string {
  return rows.map((row) => row.map(csvCell).join(",") + "\r\n").join("");
}
