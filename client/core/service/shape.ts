import { isRecord, UnreadableAnswer } from "./readers";

// A shape check reads one value of a service answer into the type the screens rely on, or
// throws UnreadableAnswer naming where the answer went wrong. Checks compose: a record's check
// is made of its members' checks, so an answer of the wrong shape fails where it enters instead
// of three screens later. Within a record, a member that is sent must have its type; one that is
// left out stays out, except that a nullable member reads as null and a `required` one (what
// identifies the record) makes the answer unreadable. Members the client does not know are kept
// as sent.
export interface Check<T> {
  (value: unknown, at: string): T;
  readonly whenAbsent?: "null" | "refuse";
}

// One check per member of T, no more and no fewer: adding a member to a wire type without
// saying how to read it is a type error.
export type Members<T> = { readonly [K in keyof T]-?: Check<T[K]> };

function wrong(at: string, expected: string): never {
  throw new UnreadableAnswer(`${at || "answer"}: expected ${expected}`);
}

export const str: Check<string> = (value, at) =>
  typeof value === "string" ? value : wrong(at, "text");

/** Text that names something, such as a key or an id: never empty. */
export const filled: Check<string> = (value, at) =>
  typeof value === "string" && value !== "" ? value : wrong(at, "non-empty text");

export const num: Check<number> = (value, at) =>
  typeof value === "number" && Number.isFinite(value) ? value : wrong(at, "a number");

/** A count the service may send as null or leave out, which then means none. */
export const countOrNone: Check<number> = Object.assign(
  (value: unknown, at: string) => (value === null || value === undefined ? 0 : num(value, at)),
  { whenAbsent: "null" as const },
);

export const bool: Check<boolean> = (value, at) =>
  typeof value === "boolean" ? value : wrong(at, "true or false");

export const textOrNumber: Check<string | number> = (value, at) =>
  typeof value === "string" || (typeof value === "number" && Number.isFinite(value))
    ? value
    : wrong(at, "text or a number");

// For members the client passes along without looking inside.
export const anything: Check<unknown> = (value) => value;

/** An object whose members the client does not read. */
export const someRecord: Check<Record<string, unknown>> = (value, at) =>
  isRecord(value) ? value : wrong(at, "an object");

/** One of a closed set of values; anything else is a shape the client does not know. */
export function oneOf<const V extends readonly (string | number)[]>(
  ...values: V
): Check<V[number]> {
  const known = new Set<unknown>(values);
  return (value, at) =>
    known.has(value) ? (value as V[number]) : wrong(at, `one of ${values.join(", ")}`);
}

/** A text the client shows or passes on; values it has no name for are kept as sent. */
export function openText<T extends string>(): Check<T> {
  return str as Check<T>;
}

/** Null, or a missing member read as null. */
export function nullable<T>(check: Check<T>): Check<T | null> {
  const read = (value: unknown, at: string) =>
    value === null || value === undefined ? null : check(value, at);
  return Object.assign(read, { whenAbsent: "null" as const });
}

/** A member without which the record means nothing, such as its id. */
export function required<T>(check: Check<T>): Check<T> {
  const read = (value: unknown, at: string) =>
    value === undefined ? wrong(at, "a value") : check(value, at);
  return Object.assign(read, { whenAbsent: "refuse" as const });
}

/** A member the service may leave out. */
export function optional<T>(check: Check<T>): Check<T | undefined> {
  return (value, at) => (value === undefined ? undefined : check(value, at));
}

export function list<T>(check: Check<T>): Check<T[]> {
  return (value, at) => {
    if (!Array.isArray(value)) return wrong(at, "a list");
    return value.map((entry, index) => check(entry, `${at}[${index}]`));
  };
}

/** An object used as a map from keys to values of one kind. */
export function dict<T>(check: Check<T>): Check<Record<string, T>> {
  return (value, at) => {
    if (!isRecord(value)) return wrong(at, "an object");
    const read: Record<string, T> = {};
    for (const [key, entry] of Object.entries(value)) read[key] = check(entry, `${at}.${key}`);
    return read;
  };
}

export function record<T>(members: Members<T>): Check<T> {
  const entries = Object.entries(members) as [string, Check<unknown>][];
  return (value, at) => {
    if (!isRecord(value)) return wrong(at, "an object");
    const read: Record<string, unknown> = { ...value };
    for (const [name, check] of entries) {
      if (value[name] === undefined && check.whenAbsent === undefined) continue;
      const member = check(value[name], at ? `${at}.${name}` : name);
      if (member === undefined) delete read[name];
      else read[name] = member;
    }
    return read as T;
  };
}

/** A union told apart by one member, each case with its own check. */
export function variant<T extends Record<K, string>, K extends string>(
  key: K,
  cases: { readonly [C in T[K]]: Check<Extract<T, Record<K, C>>> },
): Check<T> {
  const byKey = cases as Record<string, Check<T>>;
  return (value, at) => {
    const tag = isRecord(value) ? value[key] : undefined;
    const check = typeof tag === "string" && Object.hasOwn(byKey, tag) ? byKey[tag] : undefined;
    if (!check) return wrong(at ? `${at}.${key}` : key, `one of ${Object.keys(byKey).join(", ")}`);
    return check(value, at);
  };
}

/** Reads a whole answer; throws UnreadableAnswer when it has the wrong shape. */
export function readAs<T>(check: Check<T>, value: unknown): T {
  return check(value, "");
}
