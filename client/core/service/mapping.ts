import { fail, ok, type Result } from "../result";
import { isRecord, NO_BODY, type JsonRecord, type SuccessBody } from "./response";
import { anything, type Check } from "./shape";

// How a success answer becomes the operation's value.
export type Mapping<T> =
  // Taken as sent, for answers their callers read themselves.
  | "body"
  | "none"
  | { read: Check<T> }
  | { member: string; read: Check<T> }
  | { fromBody: (body: JsonRecord) => T }
  | { fromList: string; compute: (items: unknown[], body: JsonRecord) => T }
  | { text: string };

/** The whole answer, read by its shape check. */
export function read<T>(check: Check<T>): Mapping<T> {
  return { read: check };
}

/** One member of the answer, read by its shape check; without one it is only `unknown`. */
export function member(name: string): Mapping<unknown>;
export function member<T>(name: string, check: Check<T>): Mapping<T>;
export function member(name: string, check: Check<unknown> = anything): Mapping<unknown> {
  return { member: name, read: check };
}

// A text file of exactly this media type; any other type is a fault, never the file's content.
export function textOf(mediaType: string): { text: string } {
  return { text: mediaType.toLowerCase() };
}

export function computedFromList<T>(
  list: string,
  compute: (items: unknown[], body: JsonRecord) => T,
): Mapping<T> {
  return { fromList: list, compute };
}

export function computedFromBody<T>(compute: (body: JsonRecord) => T): Mapping<T> {
  return { fromBody: compute };
}

const unreadable = () => fail<never>("INTERNAL_ERROR", 502);

export function applyMapping<T>(mapping: Mapping<T>, body: SuccessBody): Result<T> {
  if (mapping === "none") return ok(undefined as T);
  if (mapping === "body") return body === NO_BODY ? unreadable() : ok(body as T);
  if ("text" in mapping) return typeof body === "string" ? ok(body as T) : unreadable();
  // Every answer of this service that carries data is one JSON object.
  if (!isRecord(body)) return unreadable();
  try {
    if ("member" in mapping) return ok(mapping.read(body[mapping.member], mapping.member));
    if ("read" in mapping) return ok(mapping.read(body, ""));
    if ("fromBody" in mapping) return ok(mapping.fromBody(body));
    const items = body[mapping.fromList];
    return Array.isArray(items) ? ok(mapping.compute(items, body)) : unreadable();
  } catch (e) {
    if (typeof process !== "undefined" && process.env.VX_SHAPE_DEBUG)
      console.warn("SHAPEFAIL", String(e));
    return unreadable();
  }
}
