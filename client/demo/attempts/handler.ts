import type { DemoReply } from "./service";
import { DemoAttemptService, refusal } from "./service";

export type FaultAction =
  | { kind: "drop_before" }
  | { kind: "drop_after" }
  | { kind: "hang" }
  | { kind: "delay"; ms: number }
  | { kind: "duplicate"; respondWith: "first" | "second" }
  | { kind: "respond"; status: number; code: string; fields?: string[] };

export interface Fault {
  match: { method?: string; path?: string | RegExp };
  action: FaultAction;
}

export interface HandlerOptions {
  // Seeded latency in ms for each answer; 0 still answers in a later macrotask.
  latency?: () => number;
  // Maps the bearer token to the membership it signs in; null answers 401.
  membershipOf?: (token: string | null) => string | null;
}

export type DemoFetch = (input: RequestInfo | URL, init?: RequestInit) => Promise<Response>;

function failedToFetch(): TypeError {
  return new TypeError("Failed to fetch");
}

function sleep(ms: number, signal: AbortSignal | null | undefined): Promise<void> {
  return new Promise((resolve, reject) => {
    if (signal?.aborted) return reject(failedToFetch());
    const timer = setTimeout(resolve, ms);
    signal?.addEventListener("abort", () => {
      clearTimeout(timer);
      reject(failedToFetch());
    });
  });
}

function never(signal: AbortSignal | null | undefined): Promise<never> {
  return new Promise((_, reject) => {
    if (signal?.aborted) reject(failedToFetch());
    signal?.addEventListener("abort", () => reject(failedToFetch()));
  });
}

function toResponse(reply: DemoReply): Response {
  if (reply.status === 204 || reply.body === undefined)
    return new Response(null, { status: reply.status });
  return new Response(JSON.stringify(reply.body), {
    status: reply.status,
    headers: { "Content-Type": "application/json; charset=utf-8" },
  });
}

const schoolPath = /^\/api\/v1\/schools\/([^/]+)\/(attempts|assignments)\/([^/]+)(\/[a-z-]+)?$/;

// The attempt part of the demo workspace as a transport: the real service layer runs over it.
export class DemoAttemptHandler {
  readonly faults: Fault[] = [];
  private readonly latency: () => number;
  private readonly membershipOf: (token: string | null) => string | null;

  constructor(
    readonly service: DemoAttemptService,
    options: HandlerOptions = {},
  ) {
    this.latency = options.latency ?? (() => 0);
    this.membershipOf =
      options.membershipOf ?? ((t) => (t === "demo" ? service.seed.membershipId : null));
  }

  readonly fetch: DemoFetch = async (input, init) => {
    const request = new Request(input, init);
    const url = new URL(request.url);
    const method = request.method.toUpperCase();
    const path = url.pathname;
    const signal = init?.signal ?? null;
    const text = method === "GET" || method === "HEAD" ? "" : await request.text();
    const auth = request.headers.get("Authorization");
    const token = auth?.startsWith("Bearer ") ? auth.slice(7) : null;
    const fault = this.takeFault(method, path);

    await sleep(Math.max(0, this.latency()), signal);
    if (fault?.kind === "drop_before") throw failedToFetch();
    if (fault?.kind === "hang") return never(signal);
    if (fault?.kind === "delay") await sleep(fault.ms, signal);
    if (fault?.kind === "respond")
      return toResponse(refusal(fault.status, fault.code, fault.fields));

    const run = () => this.answer(method, path, text, token);
    let reply = run();
    if (fault?.kind === "duplicate") {
      const second = run();
      if (fault.respondWith === "second") reply = second;
    }
    if (fault?.kind === "drop_after") throw failedToFetch();
    if (signal?.aborted) throw failedToFetch();
    return toResponse(reply);
  };

  private takeFault(method: string, path: string): FaultAction | null {
    const i = this.faults.findIndex(
      (f) =>
        (f.match.method === undefined || f.match.method.toUpperCase() === method) &&
        (f.match.path === undefined ||
          (typeof f.match.path === "string"
            ? path.includes(f.match.path)
            : f.match.path.test(path))),
    );
    if (i < 0) return null;
    return this.faults.splice(i, 1)[0]!.action;
  }

  private answer(method: string, path: string, text: string, token: string | null): DemoReply {
    const reply = this.route(method, path, text, token);
    const m = schoolPath.exec(path);
    const id = m?.[2] === "attempts" ? decodeURIComponent(m[3]!) : null;
    const before = id === null ? null : this.service.revisionOf(id);
    const body = text === "" ? null : safeParse(text);
    const final = reply();
    const code =
      final.status >= 300 && typeof final.body === "object" && final.body !== null
        ? String((final.body as { error?: { code?: string } }).error?.code ?? "")
        : null;
    this.service.record({
      at: new Date(this.service.serverNow()).toISOString(),
      method,
      path,
      body,
      status: final.status,
      code,
      revisionBefore: before,
      revisionAfter: id === null ? null : this.service.revisionOf(id),
    });
    return final;
  }

  private route(method: string, path: string, text: string, token: string | null): () => DemoReply {
    const membershipId = this.membershipOf(token);
    if (membershipId === null) return () => refusal(401, "UNAUTHENTICATED");
    const m = schoolPath.exec(path);
    if (!m) return () => refusal(404, "NOT_FOUND");
    const schoolId = decodeURIComponent(m[1]!);
    const id = decodeURIComponent(m[3]!);
    const s = this.service;
    const op = `${method} ${m[2]}${m[4] ?? ""}`;
    switch (op) {
      case "GET attempts":
        return () => s.get(schoolId, id, membershipId);
      case "PATCH attempts/responses": {
        const body = safeParse(text);
        if (body === undefined) return () => refusal(400, "JSON_MALFORMED");
        return () => s.save(schoolId, id, membershipId, body);
      }
      case "POST attempts/submit":
        return () => s.submit(schoolId, id, membershipId);
      case "POST attempts/takeover":
        return () => s.takeOver(schoolId, id, membershipId);
      case "GET attempts/receipt":
        return () => s.receipt(schoolId, id, membershipId);
      case "POST assignments/attempts":
        return () => s.start(schoolId, id, membershipId);
      default:
        return () => refusal(404, "NOT_FOUND");
    }
  }
}

function safeParse(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}
