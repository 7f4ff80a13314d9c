import { fail, ok, type Result } from "../result";
import { isRecord, NO_BODY, type JsonRecord, type SuccessBody } from "./response";

// How a success answer becomes the operation's value.
export type Mapping<T> =
  | "body"
  | "none"
  | { member: string }
  | { fromBody: (body: JsonRecord) => T }
  | { fromList: string; compute: (items: unknown[], body: JsonRecord) => T }
  | { text: string };

export function member(name: string): { member: string } {
  return { member: name };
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
  if (!isRecord(body)) return unreadable();
  if ("member" in mapping) return ok(body[mapping.member] as T);
  try {
    if ("fromBody" in mapping) return ok(mapping.fromBody(body));
    const items = body[mapping.fromList];
    return Array.isArray(items) ? ok(mapping.compute(items, body)) : unreadable();
  } catch {
    return unreadable();
  }
}
