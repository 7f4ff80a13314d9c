import { failedToFetch, refusal, toResponse } from "../http";
import { answerAttempt } from "./routes";
import type { AttemptRecords } from "./state";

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

// The attempt service alone as a transport, for the answer-road tests: the real service layer runs
// over it, with seeded latency and injected faults in front of the answer the demo handler gives.
export class DemoAttemptHandler {
  readonly faults: Fault[] = [];
  private readonly latency: () => number;
  private readonly membershipOf: (token: string | null) => string | null;

  constructor(
    readonly service: AttemptRecords,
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

    const run = () =>
      answerAttempt(this.service, { method, path, text, membershipId: this.membershipOf(token) });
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
}
