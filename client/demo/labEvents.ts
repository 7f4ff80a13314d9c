import type { FetchFunction } from "../core/net/relayFetch";
import { failedToFetch, isRecord, refusal, toResponse, type DemoReply } from "./http";
import { isIsoTime } from "./dates";

// The lab-event operation of the demo service: events arrive in batches and are kept once per
// event id, so a client that sends a batch again (a retry, a restart) never doubles them.

export interface DemoLabEvent {
  schoolId: string;
  attemptId: string;
  clientEventId: string;
  kind: string;
  occurredAt: string;
}

/** Who may report on an attempt: "ok", or the refusal the service gives. */
export type DemoLabAccess = "ok" | { status: number; code: string };

export interface DemoLabEventsOptions {
  /** Default: any bearer token may report on any attempt; no token answers 401. */
  authorize?: (token: string | null, schoolId: string, attemptId: string) => DemoLabAccess;
}

/** A refusal to give instead of the next answers, or a lost connection. */
export type DemoLabFault = { status: number; code: string } | "network";

export interface DemoLabEvents {
  /** Answers a lab-events request; null for any other path, which belongs to another handler. */
  handle(request: Request): Promise<Response> | null;
  /** A service fetch that knows only the lab-events path (404 for the rest). */
  readonly fetch: FetchFunction;
  /** What arrived, once per event id, in arrival order. */
  received(): DemoLabEvent[];
  /** How many lab-events requests arrived, refused ones included. */
  requests(): number;
  /** The next `times` requests fail with the fault before anything is stored. */
  failNext(fault: DemoLabFault, times?: number): void;
  /** Drops every fault still waiting: the connection is back. */
  heal(): void;
}

const labPath = /^\/api\/v1\/schools\/([^/]+)\/attempts\/([^/]+)\/lab-events$/;
const idPattern = /^lab_[0-9a-f]{32}$/;
const kinds = new Set(["entered", "returned", "window_blurred", "left_fullscreen"]);
const maxEvents = 500;

function bearer(request: Request): string | null {
  const auth = request.headers.get("Authorization");
  return auth?.startsWith("Bearer ") ? auth.slice(7) : null;
}

function segment(text: string): string | null {
  try {
    return decodeURIComponent(text);
  } catch {
    return null;
  }
}

function isEvent(value: unknown): value is Omit<DemoLabEvent, "schoolId" | "attemptId"> {
  return (
    isRecord(value) &&
    typeof value.clientEventId === "string" &&
    idPattern.test(value.clientEventId) &&
    typeof value.kind === "string" &&
    kinds.has(value.kind) &&
    isIsoTime(value.occurredAt)
  );
}

export function createDemoLabEvents(options: DemoLabEventsOptions = {}): DemoLabEvents {
  const authorize =
    options.authorize ??
    ((token) => (token === null ? { status: 401, code: "UNAUTHENTICATED" } : "ok"));
  const stored = new Map<string, DemoLabEvent>();
  const faults: DemoLabFault[] = [];
  let requestCount = 0;

  async function answer(request: Request, schoolId: string, attemptId: string): Promise<DemoReply> {
    const access = authorize(bearer(request), schoolId, attemptId);
    if (access !== "ok") return refusal(access.status, access.code);
    let body: unknown;
    try {
      body = JSON.parse(await request.text());
    } catch {
      return refusal(400, "JSON_MALFORMED");
    }
    const events = isRecord(body) ? body.events : undefined;
    if (!Array.isArray(events) || events.length > maxEvents || !events.every(isEvent)) {
      return refusal(400, "VALIDATION_FAILED", ["events"]);
    }
    let accepted = 0;
    let ignored = 0;
    for (const event of events) {
      if (stored.has(event.clientEventId)) {
        ignored += 1;
        continue;
      }
      stored.set(event.clientEventId, {
        schoolId,
        attemptId,
        clientEventId: event.clientEventId,
        kind: event.kind,
        occurredAt: event.occurredAt,
      });
      accepted += 1;
    }
    return { status: 200, body: { accepted, ignored } };
  }

  function handle(request: Request): Promise<Response> | null {
    const match = labPath.exec(new URL(request.url).pathname);
    if (!match) return null;
    requestCount += 1;
    const fault = faults.shift();
    if (fault === "network") return Promise.reject(failedToFetch());
    if (fault) return Promise.resolve(toResponse(refusal(fault.status, fault.code)));
    const schoolId = segment(match[1]!);
    const attemptId = segment(match[2]!);
    if (request.method.toUpperCase() !== "POST" || schoolId === null || attemptId === null) {
      return Promise.resolve(toResponse(refusal(404, "NOT_FOUND")));
    }
    return answer(request, schoolId, attemptId).then(toResponse);
  }

  return {
    handle,
    fetch: (input, init) => {
      const request = new Request(input, init);
      return handle(request) ?? Promise.resolve(toResponse(refusal(404, "NOT_FOUND")));
    },
    received: () => [...stored.values()],
    requests: () => requestCount,
    failNext(fault, times = 1) {
      for (let i = 0; i < times; i += 1) faults.push(fault);
    },
    heal() {
      faults.length = 0;
    },
  };
}
