import { backoffDelay } from "../sync/backoff";
import * as Q from "../sync/queue";
import { closedReload } from "./closing";
import type { SessionCore } from "./core";
import { persistRetryMs } from "./due";
import { persistSafely, rememberOpen, storeGrant } from "./persistence";
import type { TickChanges, TickEvent, TickFacts, TickPhase } from "./tickStep";
import { tickStep } from "./tickStep";
import { saveCycle } from "./saveCycle";
import { tidyCopy } from "../sync/copyStore";
import { deviceCopyKey } from "../sync/deviceCopy";

// The send loop only schedules: one save cycle at a time, run again when asked meanwhile, and
// the player's one-second tick deciding what is due.

// When each session may next remove what its copy left behind.
const tidyAt = new WeakMap<SessionCore, number>();

export function flush(s: SessionCore): Promise<void> {
  if (!s.canSave()) return s.running ?? Promise.resolve();
  if (s.running) {
    s.flushAgain = true;
    return s.running;
  }
  const run = (async () => {
    do {
      s.flushAgain = false;
      await saveCycle(s);
    } while (s.flushAgain && s.canSave());
  })();
  const guarded: Promise<void> = run.finally(() => {
    if (s.running === guarded) s.running = null;
  });
  s.running = guarded;
  return guarded;
}

// tickStep decides what is due; this runs it against the session, the store and the service,
// reading the clock once per tick, and stops once the session is closed.
export async function retryIfDue(s: SessionCore): Promise<void> {
  if (!s.active) return;
  const now = s.deps.now();
  let event: TickEvent | null = { kind: "phase", phase: "clock" };
  while (event) {
    const phase: TickPhase | null = event.kind === "phase" ? event.phase : null;
    const out = tickStep(factsOf(s, now, phase), event);
    apply(s, out.changes);
    event = null;
    for (const e of out.effects) {
      switch (e.kind) {
        case "reread": {
          const read = await s.reread();
          if (!s.active) return;
          event = { kind: "read", phase: e.phase, read: read.ok ? read.value : null };
          break;
        }
        case "takeClock":
          s.takeClock(e.read);
          break;
        case "countFailure":
          s.countFailure();
          break;
        case "persistCopy":
          if (!(await persistSafely(s))) s.persistRetryAt = s.deps.now() + persistRetryMs;
          if (!s.active) return;
          break;
        case "tidyCopy":
          await tidyCopy(
            s.deps.store,
            deviceCopyKey(s.attemptId),
            s.attemptId,
            s.copyLedger,
            s.caller,
          );
          if (!s.active) return;
          break;
        case "retryRecords":
          await retryRecords(s);
          if (!s.active) return;
          break;
        case "reloadClosed":
          await closedReload(s);
          if (!s.active) return;
          break;
        case "failClosed":
          s.queue = Q.fail(s.queue, "attempt_closed");
          break;
        case "backOff": {
          const at = s.deps.now() + backoffDelay(e.misses, s.deps.random);
          if (e.check === "readOnly") {
            s.readOnlyMisses = e.misses;
            s.readOnlyCheckAt = at;
          } else {
            s.submitCheckMisses = e.misses;
            s.submitCheckAt = at;
          }
          break;
        }
        case "flush":
          await s.flush();
          return;
        case "notify":
          s.notify();
          break;
        case "next":
          event = { kind: "phase", phase: e.phase };
          break;
        case "stop":
          return;
      }
    }
  }
}

function factsOf(s: SessionCore, now: number, phase: TickPhase | null): TickFacts {
  const ledger = s.copyLedger;
  return {
    now,
    inProgress: s.inProgress,
    closing: s.closing,
    lastTickAt: s.lastTickAt,
    clockStale: s.clockStale,
    retryAt: s.retryAt,
    persistenceError: s.persistenceError,
    persistRetryAt: s.persistRetryAt,
    copyStale: s.copyStale,
    partsLeft: ledger.loose.length > 0 || ledger.orphans,
    tidyAt: tidyAt.get(s) ?? 0,
    recordsOwed: s.pointerPersistenceError || s.grantToPersist !== null,
    readOnly: s.isClassTest && !s.writerGranted,
    readOnlyCheckAt: s.readOnlyCheckAt,
    readOnlyMisses: s.readOnlyMisses,
    submitCheckAt: s.submitCheckAt,
    submitCheckMisses: s.submitCheckMisses,
    // The status reads the service's clock: only where it decides.
    unsent: phase === "send" && ["unsaved", "offline"].includes(s.snapshot().status),
  };
}

function apply(s: SessionCore, c: TickChanges): void {
  if (c.lastTickAt !== undefined) s.lastTickAt = c.lastTickAt;
  if (c.clockStale !== undefined) s.clockStale = c.clockStale;
  if (c.tidyAt !== undefined) tidyAt.set(s, c.tidyAt);
  if (c.readOnlyCheckAt !== undefined) s.readOnlyCheckAt = c.readOnlyCheckAt;
  if (c.readOnlyMisses !== undefined) s.readOnlyMisses = c.readOnlyMisses;
  if (c.submitCheckAt !== undefined) s.submitCheckAt = c.submitCheckAt;
  if (c.submitCheckMisses !== undefined) s.submitCheckMisses = c.submitCheckMisses;
}

async function retryRecords(s: SessionCore): Promise<void> {
  const grant = s.grantToPersist;
  if (grant && (await storeGrant(s, grant.view, grant.source)) && s.grantToPersist === grant)
    s.grantToPersist = null;
  if (s.active && s.pointerPersistenceError) await rememberOpen(s);
}
