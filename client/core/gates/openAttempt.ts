import { QUICK_BOUND_MS, STARTUP_BOUND_MS, withinStartupBound } from "../boot/bounds";
import type { Identity } from "../identity/types";
import type { Api } from "../service";
import type { KeyValueStore } from "../store";

/** Which test a device was sitting, as the role that opened it wrote it down. */
export interface ActiveAttemptPointer {
  schoolId: string;
  attemptId: string;
  membershipId?: string;
}

export type OpenAttemptCheck =
  | { kind: "none" }
  | { kind: "found"; pointer: ActiveAttemptPointer; attempt: unknown }
  | { kind: "error"; code: string | null };

export interface OpenAttemptDeps {
  api: Pick<Api, "attempts">;
  store: Pick<KeyValueStore, "get">;
  identity: Pick<Identity, "isSignedIn" | "tokens">;
  /** Reads the device's pointer to an open test; rejects when the store cannot be read. */
  readPointer(store: Pick<KeyValueStore, "get">): Promise<ActiveAttemptPointer | null>;
  isLive(): boolean;
  quickBoundMs?: number;
  boundMs?: number;
}

const NONE: OpenAttemptCheck = { kind: "none" };

function samePointer(a: ActiveAttemptPointer, b: ActiveAttemptPointer | null): boolean {
  return (
    b !== null &&
    a.schoolId === b.schoolId &&
    a.attemptId === b.attemptId &&
    (a.membershipId ?? null) === (b.membershipId ?? null)
  );
}

function attemptIdOf(view: unknown): unknown {
  if (typeof view !== "object" || view === null) return undefined;
  const attempt = (view as { attempt?: unknown }).attempt;
  return typeof attempt === "object" && attempt !== null
    ? (attempt as { id?: unknown }).id
    : undefined;
}

async function check(deps: OpenAttemptDeps): Promise<OpenAttemptCheck> {
  const quick = deps.quickBoundMs ?? QUICK_BOUND_MS;
  const readPointer = () => withinStartupBound(() => deps.readPointer(deps.store), quick);

  if (!(await deps.identity.isSignedIn()) || !deps.isLive()) return NONE;
  const token = await deps.identity.tokens.getToken();
  if (token === null || !deps.isLive()) return NONE;
  const pointer = await readPointer();
  if (pointer === null || !deps.isLive()) return NONE;

  const read = await deps.api.attempts.get(pointer.schoolId, pointer.attemptId);
  if (!deps.isLive()) return NONE;
  if (!read.ok) return { kind: "error", code: read.error.code };
  if (attemptIdOf(read.value) !== pointer.attemptId)
    return { kind: "error", code: "INTERNAL_ERROR" };

  // The session or the pointer may have changed while the attempt was read; only an unchanged
  // pair may open the player.
  const [tokenAgain, pointerAgain] = await Promise.all([
    deps.identity.tokens.getToken(),
    readPointer(),
  ]);
  if (!deps.isLive()) return NONE;
  if (tokenAgain === null) return { kind: "error", code: "UNAUTHENTICATED" };
  if (tokenAgain !== token || !samePointer(pointer, pointerAgain)) {
    return { kind: "error", code: "INTERNAL_ERROR" };
  }
  return { kind: "found", pointer, attempt: read.value };
}

/** Whether a test this device was sitting can still be finished from the update screen. */
export async function checkOpenAttempt(deps: OpenAttemptDeps): Promise<OpenAttemptCheck> {
  try {
    return await withinStartupBound(() => check(deps), deps.boundMs ?? STARTUP_BOUND_MS);
  } catch {
    return deps.isLive() ? { kind: "error", code: "INTERNAL_ERROR" } : NONE;
  }
}
