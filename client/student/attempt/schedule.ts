import { backoffDelay } from "../sync/backoff";
import * as Q from "../sync/queue";
import { closedReload } from "./closing";
import type { SessionCore } from "./core";
import { persistRetryMs } from "./due";
import { persistSafely, rememberOpen, storeGrant } from "./persistence";
import type { TickEvent, TickFacts, TickPhase } from "./tickStep";
import { tickStep } from "./tickStep";
import { saveCycle } from "./saveCycle";
import { tidyCopy } from "../sync/copyStore";
import { deviceCopyKey } from "../sync/deviceCopy";

// The send loop only schedules: one save cycle at a time, run again when asked meanwhile, and
// the player's one-second tick deciding what is due.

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
    s.timing = { ...s.timing, ...out.changes };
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
          if (!(await persistSafely(s)))
            s.timing = { ...s.timing, persistRetryAt: s.deps.now() + persistRetryMs };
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
          s.timing =
            e.check === "readOnly"
              ? { ...s.timing, readOnlyMisses: e.misses, readOnlyCheckAt: at }
              : { ...s.timing, submitCheckMisses: e.misses, submitCheckAt: at };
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
    ...s.timing,
    retryAt: s.retryAt,
    persistenceError: s.persistenceError,
    copyStale: s.copyStale,
    partsLeft: ledger.loose.length > 0 || ledger.orphans,
    recordsOwed: s.pointerPersistenceError || s.grantToPersist !== null,
    readOnly: s.isClassTest && !s.writerGranted,
    // The status reads the service's clock: only where it decides.
    unsent: phase === "send" && ["unsaved", "offline"].includes(s.snapshot().status),
  };
}

async function retryRecords(s: SessionCore): Promise<void> {
  const grant = s.grantToPersist;
  if (grant && (await storeGrant(s, grant.view, grant.source)) && s.grantToPersist === grant)
    s.grantToPersist = null;
  if (s.active && s.pointerPersistenceError) await rememberOpen(s);
}
