import { answerAttempt, attemptOperationNames } from "./attempts/routes";
import { isBelowMinimum } from "../core/gates/version";
import { failedToFetch, isRecord, refusal, toResponse, type DemoReply } from "./http";
import { previewLocked } from "./rehearsal/state";
import { areaOperations } from "./routes/index";
import type { OperationName } from "./routes/route";
import { compatibility } from "./routes/session";
import { findOperation, routeOf } from "./routes/table";
import { demoStorage, STORAGE_PATH } from "./storage/storage";
import type { DemoWorld } from "./world/world";

// The demo service at the transport boundary: one request in, one response out, exactly as
// the remote service would answer it.
export type DemoHandler = (request: Request) => Promise<Response>;

export interface DemoHandlerOptions {
  // Which account a bearer token speaks for; null answers 401.
  accountOf: (token: string | null) => string | null;
  // Seeded latency in ms; 0 still answers in a later macrotask.
  latency?: () => number;
}

// Answered without a bearer token: a client that is too old must learn so before sign-in.
const PUBLIC_OPERATION: OperationName = "session.compatibility";

// The attempt operations belong to the attempt service, which runs its own checks on the
// request as it came.
const ATTEMPT_SERVICE: ReadonlySet<OperationName> = new Set(attemptOperationNames);

// Answered by the strict lab-events operation (known kinds, event ids, at most 500 a request).
const LAB_EVENTS: OperationName = "labEvents.record";

/** Every operation the demo answers, by catalogue name. */
export const servedOperations: readonly OperationName[] = [
  PUBLIC_OPERATION,
  ...ATTEMPT_SERVICE,
  LAB_EVENTS,
  ...(Object.keys(areaOperations) as OperationName[]),
];

const routes = servedOperations.map(routeOf);

// A later macrotask without the 4 ms floor that browsers put on nested zero-delay timers; boot
// runs several demo requests in a row.
function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

function sleep(ms: number, signal: AbortSignal): Promise<void> {
  if (ms <= 0 && !signal.aborted) return nextTask();
  return new Promise((resolve, reject) => {
    if (signal.aborted) return reject(failedToFetch());
    const timer = setTimeout(resolve, ms);
    signal.addEventListener("abort", () => {
      clearTimeout(timer);
      reject(failedToFetch());
    });
  });
}

function bearer(request: Request): string | null {
  const auth = request.headers.get("Authorization");
  return auth?.startsWith("Bearer ") ? auth.slice(7) : null;
}

function parseBody(text: string): { value: unknown } | null {
  if (text === "") return { value: undefined };
  try {
    return { value: JSON.parse(text) as unknown };
  } catch {
    return null;
  }
}

interface Remembered {
  fingerprint: string;
  reply: DemoReply;
}

export function createDemoHandler(world: DemoWorld, options: DemoHandlerOptions): DemoHandler {
  const latency = options.latency ?? (() => 0);
  const membershipOf = (token: string | null): string | null => {
    const id = options.accountOf(token);
    const caller = id === null ? null : world.caller(id);
    return caller === null
      ? null
      : (world.memberIn(caller, world.attempts.seed.schoolId)?.membershipId ?? null);
  };
  // Commits that must not run twice: the same key and request answer the first reply again.
  const idempotency = new Map<string, Remembered>();

  async function answer(request: Request, url: URL): Promise<Response | DemoReply> {
    const method = request.method.toUpperCase();
    const path = url.pathname;
    const found = findOperation(routes, method, path);
    if (found?.name === PUBLIC_OPERATION) return compatibility(world, url.searchParams);

    const appUserId = options.accountOf(bearer(request));
    const caller = appUserId === null ? null : world.caller(appUserId);
    if (caller === null) return refusal(401, "UNAUTHENTICATED");
    const version = request.headers.get("X-Client-Version");
    if (version !== null && isBelowMinimum(version, world.minimumVersion))
      return refusal(426, "CLIENT_VERSION_UNSUPPORTED");

    if (!found) return refusal(404, "NOT_FOUND");
    const { name, params } = found;

    if (ATTEMPT_SERVICE.has(name)) {
      // A board rehearsal takes no answers during its reading preview.
      const membershipId = membershipOf(bearer(request));
      if (
        name === "attempts.save" &&
        membershipId !== null &&
        previewLocked(world, params.attemptId!, membershipId)
      )
        return refusal(409, "PREVIEW_LOCKED");
      const text = method === "GET" || method === "HEAD" ? "" : await request.text();
      return answerAttempt(world.attempts, { method, path, text, membershipId }, found);
    }

    if (name === LAB_EVENTS) {
      // Only the student's own attempt takes events; any other is not found, as for every
      // attempt path. Events of a closed attempt are kept: the client has no other way to send them.
      const stored = world.attempts.attempts.get(params.attemptId!);
      const mine =
        params.schoolId === world.attempts.seed.schoolId &&
        stored !== undefined &&
        stored.membershipId === membershipOf(bearer(request));
      if (!mine) return refusal(404, "NOT_FOUND");
      return world.labEvents.handle(request) ?? refusal(404, "NOT_FOUND");
    }

    const run = areaOperations[name];
    if (!run) return refusal(404, "NOT_FOUND");

    let member = null;
    if (params.schoolId !== undefined) {
      member = world.memberIn(caller, params.schoolId);
      if (member === null) return refusal(404, "NOT_FOUND");
    }

    const text = method === "GET" || method === "DELETE" ? "" : await request.text();
    const parsed = parseBody(text);
    if (parsed === null) return refusal(400, "JSON_MALFORMED");

    // A commit names its key in the body; a create sends it as the Idempotency-Key header.
    const key =
      isRecord(parsed.value) && typeof parsed.value.idempotencyKey === "string"
        ? parsed.value.idempotencyKey
        : request.headers.get("Idempotency-Key");
    const slot = key === null ? null : `${caller.account.appUserId}\u0000${key}`;
    const fingerprint = `${method} ${path} ${text}`;
    if (slot !== null) {
      const seen = idempotency.get(slot);
      if (seen)
        return seen.fingerprint === fingerprint ? seen.reply : refusal(409, "OPERATION_KEY_REUSED");
    }

    let reply: DemoReply;
    try {
      reply = await run({
        world,
        params,
        query: url.searchParams,
        body: parsed.value,
        caller,
        member,
        origin: url.origin,
      });
    } catch {
      reply = refusal(500, "INTERNAL_ERROR");
    }
    if (slot !== null && reply.status < 500) idempotency.set(slot, { fingerprint, reply });
    return reply;
  }

  return async (request) => {
    await sleep(Math.max(0, latency()), request.signal);
    const url = new URL(request.url);
    // Storage answers its own signed addresses, without a bearer token, as a bucket does.
    const outcome = url.pathname.startsWith("/api/v1/")
      ? await answer(request, url)
      : url.pathname.startsWith(STORAGE_PATH)
        ? await demoStorage(world).handle(request, url)
        : refusal(404, "NOT_FOUND");
    if (request.signal.aborted) throw failedToFetch();
    return outcome instanceof Response ? outcome : toResponse(outcome);
  };
}
