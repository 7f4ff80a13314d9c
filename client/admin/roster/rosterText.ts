import type { RosterBatch, RosterRow } from "../../core/service/catalogue/workspace";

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

// Lines end at a line feed, with or without a carriage return before it.
function linesOf(text: string): string[] {
  return text.split(/\r?\n/);
}

/**
 * The rows a pasted roster sends, one per non-blank line: roll number, full name and date of
 * birth, separated by commas. Missing parts are empty; parts after the third are ignored.
 */
export function parseRoster(text: string): RosterRow[] {
  return linesOf(text)
    .map((line) => line.trim())
    .filter((line) => line !== "")
    .map((line) => {
      const [roll = "", name = "", birth = ""] = line.split(",").map((part) => part.trim());
      return { rollNumber: rollNumberOf(roll), displayName: name, dateOfBirth: birth || null };
    });
}

/**
 * Where the N-th non-blank line (counting from 1) stands in the text, from its first to its last
 * character as typed; null when there are fewer lines.
 */
export function lineRange(text: string, n: number): { start: number; end: number } | null {
  let at = 0;
  let seen = 0;
  for (const raw of text.split("\n")) {
    const line = raw.endsWith("\r") ? raw.slice(0, -1) : raw;
    if (line.trim() !== "") {
      seen += 1;
      if (seen === n) return { start: at, end: at + line.length };
    }
    at += raw.length + 1;
  }
  return null;
}

export type RosterBatchRow = RosterBatch["rows"][number];

export type Readiness =
  | { kind: "done" }
  | { kind: "ready" }
  | { kind: "invalid"; rows: RosterBatchRow[] }
  | { kind: "notValidated" };

/** What a batch allows next, from its status and rows. */
export function readinessOf(batch: RosterBatch): Readiness {
  if (batch.status === "completed") return { kind: "done" };
  if (batch.status === "validated" || batch.status === "partial" || batch.status === "committing")
    return { kind: "ready" };
  const invalid = batch.rows.filter((row) => row.state === "invalid");
  return invalid.length > 0 ? { kind: "invalid", rows: invalid } : { kind: "notValidated" };
}

/** The rows that have accounts, for which slips can be printed. */
export function rowsWithAccounts(batch: RosterBatch): RosterBatchRow[] {
  return batch.rows.filter((row) => row.membershipId !== null);
}

/** The rows a commit left without an account, with the reason the service gave. */
export function failedRows(batch: RosterBatch): RosterBatchRow[] {
  if (batch.status !== "partial") return [];
  return batch.rows.filter((row) => row.membershipId === null);
}
