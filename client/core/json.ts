// What parsed JSON may hold: an object read from outside is only ever a plain one.

export type JsonRecord = Record<string, unknown>;

/** A plain object: not null, not an array, not an instance of some class. */
export function isRecord(value: unknown): value is JsonRecord {
  return typeof value === "object" && value !== null && !Array.isArray(value) && isPlain(value);
}

function isPlain(value: object): boolean {
  const prototype: unknown = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}
