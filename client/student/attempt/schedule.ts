import { closedBySubmit, closedReload } from "./closing";
import type { SessionCore } from "./core";
import { due, maxBackoffMs, persistRetryMs } from "./core";
import { closedWhileReadOnly } from "./lease";
import { persistSafely, rememberOpen, storeGrant } from "./persistence";
import { saveCycle } from "./saveCycle";
import { tidyCopy } from "../sync/copyStore";
import { deviceCopyKey } from "../sync/deviceCopy";

// The send loop only schedules: one save cycle at a time, run again when asked meanwhile, and
// the player's one-second tick deciding what is due.

// The player ticks once a second; a clock that moved much further ahead between ticks, or back
// at all, was changed.
const clockJumpMs = 120000;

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

export async function retryIfDue(s: SessionCore): Promise<void> {
  if (!s.active) return;
  const now = s.deps.now();
  const jumped = s.lastTickAt !== null && (now < s.lastTickAt || now > s.lastTickAt + clockJumpMs);
  s.lastTickAt = now;
  if (jumped) s.clockStale = true;
  if (s.clockStale && s.inProgress && due(now, s.retryAt, maxBackoffMs)) await resyncClock(s);
  if (!s.active) return;
  const retryCopy = s.persistenceError && due(now, s.persistRetryAt, persistRetryMs);
  if ((retryCopy || s.copyStale) && s.inProgress) {
    if (!(await persistSafely(s))) s.persistRetryAt = s.deps.now() + persistRetryMs;
    if (!s.active) return;
    s.notify();
  }
  const ledger = s.copyLedger;
  if ((ledger.loose.length > 0 || ledger.orphans) && due(now, tidyAt.get(s) ?? 0, persistRetryMs)) {
    tidyAt.set(s, now + persistRetryMs);
    await tidyCopy(s.deps.store, deviceCopyKey(s.attemptId), s.attemptId, ledger, s.caller);
    if (!s.active) return;
  }
  // Records the open or a takeover could not write are tried again too: the warning goes by itself.
  if ((s.pointerPersistenceError || s.grantToPersist) && s.inProgress) {
    await retryRecords(s);
    if (!s.active) return;
    s.notify();
  }
  if (s.closing && due(now, s.retryAt, maxBackoffMs)) {
    await closedReload(s);
    if (s.active) s.notify();
    return;
  }
  if (await closedWhileReadOnly(s, now)) return;
  if (await closedBySubmit(s, now)) return;
  const status = s.snapshot().status;
  if ((status === "unsaved" || status === "offline") && due(now, s.retryAt, maxBackoffMs))
    await s.flush();
}

async function retryRecords(s: SessionCore): Promise<void> {
  const grant = s.grantToPersist;
  if (grant && (await storeGrant(s, grant.view, grant.source)) && s.grantToPersist === grant)
    s.grantToPersist = null;
  if (s.active && s.pointerPersistenceError) await rememberOpen(s);
}

// The computer's clock moved by more than a tick can explain (set by hand, or the computer
// slept): the offset to the service's clock is taken again, so the countdown stays true.
async function resyncClock(s: SessionCore): Promise<void> {
  const read = await s.reread();
  if (!s.active) return;
  // Tried again on a later tick until the service answers.
  if (!read.ok) return s.countFailure();
  s.clockStale = false;
  s.takeClock(read.value);
  if (read.value.attempt.state !== "in_progress") await closedReload(s);
  if (s.active) s.notify();
}
