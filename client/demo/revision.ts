import { isRecord } from "../core/json";
import { refusal, type DemoReply, type Refused } from "./http";

// Every write names the revision it read; the demo refuses a write without one (400) and a
// write against a revision that has since moved on (409), as the service does.

/** The revision a write was made against: a whole number from 0, else null. */
export function expectedRevisionOf(body: unknown): number | null {
  const value = isRecord(body) ? body.expectedRevision : undefined;
  return Number.isInteger(value) && (value as number) >= 0 ? (value as number) : null;
}

/** The same, for a write that names it in the query (a delete). */
export function expectedRevisionIn(query: URLSearchParams): number | null {
  const text = query.get("expectedRevision");
  return text !== null && /^\d+$/.test(text) ? Number(text) : null;
}

export function missingRevision(): DemoReply {
  return refusal(400, "VALIDATION_FAILED", ["expectedRevision"]);
}

export function revisionConflict(): DemoReply {
  return refusal(409, "REVISION_CONFLICT");
}

/** The same refusal, for an operation that answers an outcome. */
export function staleRevision(): Refused {
  return { ok: false, refusal: revisionConflict() };
}

/** Null when the write may go on; else its refusal: no revision named, or a stale one. */
export function revisionRefusal(expected: number | null, current: number): DemoReply | null {
  if (expected === null) return missingRevision();
  return expected === current ? null : revisionConflict();
}
