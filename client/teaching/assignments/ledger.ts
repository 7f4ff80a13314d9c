import type { AttemptLedger, LedgerAttempt } from "../../core/service/catalogue/teacherResults";
import { parseWholeNumber } from "../../core/ui/wholeNumber";

export type LedgerRow = AttemptLedger["rows"][number];

export const EXTENSION = { min: 0, max: 240, initial: 15 };

/** Attempts the student may still start: the limit plus retakes, less the valid attempts. */
export function attemptsLeft(row: LedgerRow): number {
  const valid = row.attempts.filter((a) => a.validity === "valid").length;
  return Math.max(0, row.attemptLimit + row.retakeGrants - valid);
}

/** A retake only when nothing is left to start and nothing is running. */
export function mayGrantRetake(row: LedgerRow): boolean {
  return attemptsLeft(row) === 0 && !row.attempts.some((a) => a.state === "in_progress");
}

/** Only a closed attempt that still counts can be voided. */
export function mayVoid(attempt: LedgerAttempt): boolean {
  return attempt.validity === "valid" && attempt.state !== "in_progress";
}

/** The extension minutes typed, or null unless a whole number from 0 to 240. */
export function extensionMinutes(text: string): number | null {
  return parseWholeNumber(text, EXTENSION.min, EXTENSION.max);
}
