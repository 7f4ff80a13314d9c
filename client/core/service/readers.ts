import { isRecord, type JsonRecord } from "../json";

// Service answers are read, not trusted: a reader keeps the shape the screens rely on whatever
// arrives. A missing or ill-typed optional member reads as its empty form; a record without
// what identifies it makes the whole answer unreadable (the mapping then fails with
// "INTERNAL_ERROR", which every screen words).

export class UnreadableAnswer extends Error {
  constructor(what: string) {
    super(`unreadable answer: ${what}`);
  }
}

export { isRecord, type JsonRecord };

/** An object, or an empty one in its place. */
export function objectOf(value: unknown): JsonRecord {
  return isRecord(value) ? value : {};
}

export function text(value: unknown, fallback = ""): string {
  return typeof value === "string" ? value : fallback;
}

export function textOrNull(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

/** A text that must be there and not be empty (ids). */
export function requiredText(value: unknown, what: string): string {
  if (typeof value !== "string" || value === "") throw new UnreadableAnswer(what);
  return value;
}

export function numberOr(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

export function texts(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((entry) => typeof entry === "string") : [];
}

/** The entries a reader can make sense of; the others are left out. */
export function listOf<T>(value: unknown, read: (entry: unknown) => T | null): T[] {
  if (!Array.isArray(value)) return [];
  const read_: T[] = [];
  for (const entry of value) {
    try {
      const item = read(entry);
      if (item !== null) read_.push(item);
    } catch (error) {
      if (!(error instanceof UnreadableAnswer)) throw error;
    }
  }
  return read_;
}
