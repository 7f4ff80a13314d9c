import type { RosterRow } from "../../core/service/catalogue/workspace";
import { convertedDate, hasTwoDigitYear, looksLikeDate, twoDigitYearPivot } from "./rosterDates";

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

// A title, a class name or a date often sits above the headings; they are looked for this far
// down (lines with text).
export const HEADING_SEARCH_LINES = 10;

const headingWords = (cells: string[]) => cells.filter((cell) => HEADING.test(cell)).length;

function isHeading(cells: string[]): boolean {
  return (
    rollNumberOf(cells[0] ?? "") === null && !cells.some(looksLikeDate) && headingWords(cells) > 0
  );
}

const isBlank = (record: PastedRecord) => record.cells.every((cell) => cell === "");

// A line with a roll number and a name is a student, never a title to skip.
const isStudent = (cells: string[]) =>
  rollNumberOf(cells[0] ?? "") !== null && (cells[1] ?? "") !== "";

/**
 * Which record names the columns, or -1. The first line with text may, as always; below titles,
 * only a line naming two columns or more, so a one-cell title such as "Student names" is not
 * taken for it. The search stops at the first line that is a student.
 */
function headingIndex(records: PastedRecord[]): number {
  const first = records.findIndex((record) => !isBlank(record));
  let seen = 0;
  for (let at = first; at >= 0 && at < records.length && seen < HEADING_SEARCH_LINES; at += 1) {
    const cells = records[at]!.cells;
    if (isBlank(records[at]!)) continue;
    if (isHeading(cells) && headingWords(cells) >= 2) return at;
    if (isStudent(cells)) break;
    seen += 1;
  }
  return first >= 0 && isHeading(records[first]!.cells) ? first : -1;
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
  /** A line named the columns and was left out. */
  headerSkipped: boolean;
  /** The line of the text (from 1) that named the columns, or null. */
  headerLine: number | null;
  /** Lines with text above the heading (titles, a class name), left out with it. */
  titleSkipped: number;
  /** Lines with no text in any cell, between or among the rows. */
  blankSkipped: number;
  /** Dates of birth written another way, and what was sent for them. */
  conversions: DateConversion[];
  /** When a converted date gave its year in two digits: the last such year read as 20xx. */
  twoDigitPivot: number | null;
}

/**
 * The rows a pasted roster sends: roll number, full name and date of birth in the first three
 * cells of each line; further cells are ignored and missing ones are empty. A heading line, with
 * any titles above it, and lines of empty cells are skipped, and dates written day first are sent
 * as YYYY-MM-DD.
 */
export function readPastedRoster(text: string, thisYear = new Date().getFullYear()): PastedRoster {
  const result: PastedRoster = {
    rows: [],
    ranges: [],
    headerSkipped: false,
    headerLine: null,
    titleSkipped: 0,
    blankSkipped: 0,
    conversions: [],
    twoDigitPivot: null,
  };
  const records = pastedRecords(text);
  const heading = headingIndex(records);
  records.forEach((record, index) => {
    if (isBlank(record)) {
      // Empty lines were never rows; a spreadsheet's empty row arrives as its separators.
      if (record.start !== record.end) result.blankSkipped += 1;
      return;
    }
    if (index < heading) {
      result.titleSkipped += 1;
      return;
    }
    if (index === heading) {
      result.headerSkipped = true;
      result.headerLine = lineOf(text, record.start);
      return;
    }
    const [roll = "", name = "", birth = ""] = record.cells;
    const converted = convertedDate(birth, thisYear);
    const rowNumber = result.rows.length + 1;
    if (converted !== null) {
      result.conversions.push({ rowNumber, typed: birth, sent: converted });
      if (hasTwoDigitYear(birth)) result.twoDigitPivot = twoDigitYearPivot(thisYear);
    }
    result.rows.push({
      rollNumber: rollNumberOf(roll),
      displayName: name,
      dateOfBirth: converted ?? (birth === "" ? null : birth),
    });
    result.ranges.push({ start: record.start, end: record.end });
  });
  return result;
}

function lineOf(text: string, at: number): number {
  let line = 1;
  for (let i = 0; i < at; i += 1) if (text.charCodeAt(i) === 10) line += 1;
  return line;
}
