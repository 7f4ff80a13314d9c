import { isRecord } from "../core/json";

// What a demo operation answers: a status and a JSON body, or raw bytes with their media type.
export interface DemoReply {
  status: number;
  body?: unknown;
  // A reply that is not JSON (a CSV export, a stored file): sent as is with its media type.
  raw?: { contentType: string; data: string | Uint8Array };
}

/** The service's error envelope: a code, its message and the fields at fault. */
export function refusal(status: number, code: string, fields?: string[]): DemoReply {
  const error: Record<string, unknown> = { code, message: code.toLowerCase().replace(/_/g, " ") };
  if (fields && fields.length > 0) error.details = { fields };
  return { status, body: { error } };
}

/** What an operation answers when it may refuse: its value, or the refusal the service sends. */
export type Outcome<T> = { ok: true; value: T } | Refused;
export interface Refused {
  ok: false;
  refusal: DemoReply;
}

export function done<T>(value: T): Outcome<T> {
  return { ok: true, value };
}

export function refused(status: number, code: string, fields?: string[]): Refused {
  return { ok: false, refusal: refusal(status, code, fields) };
}

/** The reply to an outcome: the value's answer, or the refusal. */
export function replyTo<T>(outcome: Outcome<T>, answer: (value: T) => DemoReply): DemoReply {
  return outcome.ok ? answer(outcome.value) : outcome.refusal;
}

/** For seeds, where a refusal means the seed itself is wrong. */
export function valueOf<T>(outcome: Outcome<T>): T {
  if (!outcome.ok) throw new Error(`seed refused: ${JSON.stringify(outcome.refusal.body)}`);
  return outcome.value;
}

export function json(status: number, body: unknown): DemoReply {
  return { status, body };
}

export function rawReply(
  status: number,
  contentType: string,
  data: string | Uint8Array,
): DemoReply {
  return { status, raw: { contentType, data } };
}

export function noContent(): DemoReply {
  return { status: 204 };
}

// The wire form of a reply: JSON with its media type, or an empty 204.
export function toResponse(reply: DemoReply): Response {
  if (reply.raw) {
    const data = reply.raw.data;
    return new Response(typeof data === "string" ? data : new Uint8Array(data), {
      status: reply.status,
      headers: { "Content-Type": reply.raw.contentType },
    });
  }
  if (reply.status === 204 || reply.body === undefined)
    return new Response(null, { status: reply.status });
  return new Response(JSON.stringify(reply.body), {
    status: reply.status,
    headers: { "Content-Type": "application/json; charset=utf-8" },
  });
}

export function failedToFetch(): TypeError {
  return new TypeError("Failed to fetch");
}

export { isRecord };
