import type { RosterRow } from "../../core/service/catalogue/workspace";
import { convertedDate, looksLikeDate } from "./rosterDates";

// Longer digit runs are no roll number at all: they would lose precision as numbers, and no
// class reaches a million.
const ROLL_DIGITS_MAX = 6;

/**
 * The roll number of a roster line's first field: its leading digits, so "12a" is 12 and "007"
 * is 7. A sign makes it none ("-5", "+5"), as does a field that starts with anything but a digit.
 */
export function rollNumberOf(field: string): number | null {
  const digits = /^\d+/.exec(field.trim())?.[0];
  if (digits === undefined || digits.length > ROLL_DIGITS_MAX) return null;
  return Number.parseInt(digits, 10);
}

/** One record of the pasted text: its cells, and where it stands in the text as typed. */
interface PastedRecord {
  cells: string[];
  start: number;
  end: number;
  delimited: boolean;
}

/** Where the quoted cell opening at `open` closes, or -1 when the quote is never closed. */
function closingQuote(text: string, open: number): number {
  let at = open + 1;
  while (at < text.length) {
    if (text[at] === '"') {
      if (text[at + 1] !== '"') return at;
      at += 2;
    } else {
      at += 1;
    }
  }
  return -1;
}

/**
 * Splits text into records of cells the way spreadsheets and CSV files write them: a cell that
 * starts with a double quote runs to the closing quote, may hold the delimiter and line breaks,
 * and writes a quote as two (a quote never closed is only a character). Records end at a line
 * feed, with or without a carriage return.
 */
function recordsOf(text: string, delimiter: "\t" | ","): PastedRecord[] {
  const records: PastedRecord[] = [];
  // Past a quote that never closes no later one can close either: no need to look again.
  let unclosedFrom = text.length;
  let at = 0;
  while (at <= text.length) {
    const start = at;
    const cells: string[] = [];
    let cell = "";
    let delimited = false;
    let fieldStart = true;
    while (at < text.length && text[at] !== "\n") {
      const char = text[at]!;
      const closing = fieldStart && char === '"' && at < unclosedFrom ? closingQuote(text, at) : -1;
      if (fieldStart && char === '"' && closing === -1) unclosedFrom = Math.min(unclosedFrom, at);
      if (closing !== -1) {
        // Spaces before the opening quote are not part of the cell.
        cell = text.slice(at + 1, closing).replaceAll('""', '"');
        at = closing + 1;
        fieldStart = false;
        continue;
      }
      if (char === delimiter) {
        cells.push(cell);
        cell = "";
        delimited = true;
        fieldStart = true;
      } else {
        cell += char;
        if (char !== " ") fieldStart = false;
      }
      at += 1;
    }
    const end = at > start && text[at - 1] === "\r" ? at - 1 : at;
    cells.push(cell);
    // A cell's own line breaks and runs of spaces read as one space.
    const tidy = cells.map((c) => c.replace(/\s+/gu, " ").trim());
    records.push({ cells: tidy, start, end, delimited });
    at += 1;
  }
  return records;
}

/**
 * Cells copied from a spreadsheet arrive tab-separated, typed lines comma-separated. A text with a
 * tab anywhere is read by tabs, except a line with no tab, which someone typed with commas.
 */
function pastedRecords(text: string): PastedRecord[] {
  if (!text.includes("\t")) return recordsOf(text, ",");
  return recordsOf(text, "\t").map((record) => {
    if (record.delimited) return record;
    const typed = recordsOf(text.slice(record.start, record.end), ",")[0]!;
    return { ...typed, start: record.start, end: record.end };
  });
}

// Words a roster's column headings use, in English and Marathi.
const HEADING = /roll|name|birth|\bdob\b|\bdate\b|नाव|क्रमांक|जन्म/iu;

function isHeading(cells: string[]): boolean {
  return (
    rollNumberOf(cells[0] ?? "") === null &&
    !cells.some(looksLikeDate) &&
    cells.some((cell) => HEADING.test(cell))
  );
}

export interface DateConversion {
  rowNumber: number;
  typed: string;
  sent: string;
}

export interface PastedRoster {
  /** The rows to send, in order; the service numbers them from 1. */
  rows: RosterRow[];
  /** Where each row stands in the text, from its first to its last character as typed. */
  ranges: { start: number; end: number }[];
  /** The first line named the columns and was left out. */
  headerSkipped: boolean;
  /** Lines with no text in any cell, between or among the rows. */
  blankSkipped: number;
  /** Dates of birth written another way, and what was sent for them. */
  conversions: DateConversion[];
}

/**
 * The rows a pasted roster sends: roll number, full name and date of birth in the first three
 * cells of each line; further cells are ignored and missing ones are empty. A heading line at the
 * top and lines of empty cells are skipped, and dates written day first are sent as YYYY-MM-DD.
 */
export function readPastedRoster(text: string): PastedRoster {
  const result: PastedRoster = {
    rows: [],
    ranges: [],
    headerSkipped: false,
    blankSkipped: 0,
    conversions: [],
  };
  const records = pastedRecords(text);
  records.forEach((record) => {
    if (record.cells.every((cell) => cell === "")) {
      // Empty lines were never rows; a spreadsheet's empty row arrives as its separators.
      if (record.start !== record.end) result.blankSkipped += 1;
      return;
    }
    if (result.rows.length === 0 && !result.headerSkipped && isHeading(record.cells)) {
      result.headerSkipped = true;
      return;
    }
    const [roll = "", name = "", birth = ""] = record.cells;
    const converted = convertedDate(birth);
    const rowNumber = result.rows.length + 1;
    if (converted !== null) result.conversions.push({ rowNumber, typed: birth, sent: converted });
    result.rows.push({
      rollNumber: rollNumberOf(roll),
      displayName: name,
      dateOfBirth: converted ?? (birth === "" ? null : birth),
    });
    result.ranges.push({ start: record.start, end: record.end });
  });
  return result;
}
