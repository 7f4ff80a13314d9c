import type { AttemptView } from "../../core/service";
import { due, maxBackoffMs, persistRetryMs } from "./due";

// The player's one-second tick: what is due now, in order. Each phase is decided on what the
// session holds when it is reached (an earlier phase may have changed it); a phase that needs the
// service's view asks for a read and decides again on its answer. Nothing here waits, stores,
// sends or reads a clock: schedule.ts runs the effects, reading the clock once per tick.

// The player ticks once a second; a clock that moved much further ahead between ticks, or back
// at all, was changed.
export const clockJumpMs = 120000;
// How often a player without the lease asks whether the device holding it has handed the test in.
export const readOnlyCheckMs = 30000;

export type TickPhase =
  | "clock"
  | "copy"
  | "tidy"
  | "records"
  | "closing"
  | "readOnly"
  | "submitCheck"
  | "send"
  // After a read-only check's read showed the attempt not in progress (and its reload, if any).
  | "readOnlyEnd";

// When each of the tick's retries and checks is next due, and what it has missed so far.
export interface TickTiming {
  readonly lastTickAt: number | null;
  // The computer's clock jumped: the offset to the service's clock is to be taken again.
  readonly clockStale: boolean;
  readonly persistRetryAt: number;
  // When parts the device copy left behind may next be removed.
  readonly tidyAt: number;
  readonly readOnlyCheckAt: number | null;
  readonly readOnlyMisses: number;
  // A submit that got no answer may have handed the test in all the same: until a read tells,
  // the tick asks (null when there is nothing to find out).
  readonly submitCheckAt: number | null;
  readonly submitCheckMisses: number;
}

export const idleTiming: TickTiming = {
  lastTickAt: null,
  clockStale: false,
  persistRetryAt: 0,
  tidyAt: 0,
  readOnlyCheckAt: null,
  readOnlyMisses: 0,
  submitCheckAt: null,
  submitCheckMisses: 0,
};

export interface TickFacts extends TickTiming {
  readonly now: number;
  readonly inProgress: boolean;
  // The service said closed and the reload has not got through yet.
  readonly closing: boolean;
  readonly retryAt: number;
  readonly persistenceError: boolean;
  readonly copyStale: boolean;
  // Parts of the device copy left behind to remove.
  readonly partsLeft: boolean;
  // The open-attempt pointer or a writer grant still to be written.
  readonly recordsOwed: boolean;
  // A class test whose lease another device holds.
  readonly readOnly: boolean;
  // The status says something waits to be sent (read for the send phase only).
  readonly unsent: boolean;
}

// What a phase changes in the session's timing.
export type TickChanges = Partial<TickTiming>;

export type TickEvent =
  | { kind: "phase"; phase: TickPhase }
  // The read a phase asked for; null when it did not get through.
  | { kind: "read"; phase: "clock" | "readOnly" | "submitCheck"; read: AttemptView | null };

export type TickEffect =
  | { kind: "reread"; phase: "clock" | "readOnly" | "submitCheck" }
  | { kind: "takeClock"; read: AttemptView }
  | { kind: "countFailure" }
  // Writes the device copy; one that fails is tried again after persistRetryMs.
  | { kind: "persistCopy" }
  | { kind: "tidyCopy" }
  | { kind: "retryRecords" }
  | { kind: "reloadClosed" }
  // The queue learns the attempt is closed before the reload reaches its receipt.
  | { kind: "failClosed" }
  // The next check of that kind, after a backoff from the misses so far.
  | { kind: "backOff"; check: "readOnly" | "submitCheck"; misses: number }
  | { kind: "flush" }
  | { kind: "notify" }
  | { kind: "next"; phase: TickPhase }
  | { kind: "stop" };

export interface TickStepResult {
  changes: TickChanges;
  effects: TickEffect[];
}

const order: TickPhase[] = [
  "clock",
  "copy",
  "tidy",
  "records",
  "closing",
  "readOnly",
  "submitCheck",
  "send",
];

function next(phase: TickPhase): TickEffect {
  const i = order.indexOf(phase === "readOnlyEnd" ? "readOnly" : phase);
  return i + 1 < order.length ? { kind: "next", phase: order[i + 1]! } : { kind: "stop" };
}

const notify: TickEffect = { kind: "notify" };
const stop: TickEffect = { kind: "stop" };

export function tickStep(f: TickFacts, event: TickEvent): TickStepResult {
  if (event.kind === "read") return afterRead(f, event.phase, event.read);
  const phase = event.phase;
  const go = next(phase);
  switch (phase) {
    case "clock": {
      const jumped =
        f.lastTickAt !== null && (f.now < f.lastTickAt || f.now > f.lastTickAt + clockJumpMs);
      const stale = f.clockStale || jumped;
      const changes: TickChanges = { lastTickAt: f.now, ...(jumped ? { clockStale: true } : {}) };
      if (stale && f.inProgress && due(f.now, f.retryAt, maxBackoffMs))
        return { changes, effects: [{ kind: "reread", phase: "clock" }] };
      return { changes, effects: [go] };
    }
    case "copy": {
      const retry = f.persistenceError && due(f.now, f.persistRetryAt, persistRetryMs);
      if ((retry || f.copyStale) && f.inProgress)
        return { changes: {}, effects: [{ kind: "persistCopy" }, notify, go] };
      return { changes: {}, effects: [go] };
    }
    case "tidy":
      if (f.partsLeft && due(f.now, f.tidyAt, persistRetryMs))
        return { changes: { tidyAt: f.now + persistRetryMs }, effects: [{ kind: "tidyCopy" }, go] };
      return { changes: {}, effects: [go] };
    case "records":
      // Records the open or a takeover could not write are tried again: the warning goes by itself.
      if (f.recordsOwed && f.inProgress)
        return { changes: {}, effects: [{ kind: "retryRecords" }, notify, go] };
      return { changes: {}, effects: [go] };
    case "closing":
      if (f.closing && due(f.now, f.retryAt, maxBackoffMs))
        return { changes: {}, effects: [{ kind: "reloadClosed" }, notify, stop] };
      return { changes: {}, effects: [go] };
    case "readOnly":
      return readOnlyCheck(f, go);
    case "readOnlyEnd":
      // Still open (the read failed, or the closed attempt is not reloaded yet): asked again soon.
      if (f.inProgress)
        return {
          changes: {},
          effects: [{ kind: "backOff", check: "readOnly", misses: f.readOnlyMisses + 1 }, go],
        };
      return { changes: {}, effects: [notify, stop] };
    case "submitCheck":
      return submitCheck(f, go);
    case "send":
      if (f.unsent && due(f.now, f.retryAt, maxBackoffMs))
        return { changes: {}, effects: [{ kind: "flush" }, stop] };
      return { changes: {}, effects: [stop] };
  }
}

// Without the lease nothing is sent, so nothing would tell this player that the device holding
// it handed the test in: it asks now and then, and a closed attempt leads to the receipt.
function readOnlyCheck(f: TickFacts, go: TickEffect): TickStepResult {
  if (!f.readOnly || !f.inProgress || f.closing)
    return { changes: { readOnlyCheckAt: null }, effects: [go] };
  const at = f.readOnlyCheckAt ?? f.now + readOnlyCheckMs;
  if (!due(f.now, at, readOnlyCheckMs)) return { changes: { readOnlyCheckAt: at }, effects: [go] };
  return {
    changes: { readOnlyCheckAt: f.now + readOnlyCheckMs },
    effects: [{ kind: "reread", phase: "readOnly" }],
  };
}

// Nothing else would tell a player with nothing left to send that its lost submit landed.
function submitCheck(f: TickFacts, go: TickEffect): TickStepResult {
  if (f.submitCheckAt === null) return { changes: {}, effects: [go] };
  if (!f.inProgress || f.closing) return { changes: { submitCheckAt: null }, effects: [go] };
  if (!due(f.now, f.submitCheckAt, maxBackoffMs)) return { changes: {}, effects: [go] };
  return { changes: {}, effects: [{ kind: "reread", phase: "submitCheck" }] };
}

function afterRead(
  f: TickFacts,
  phase: "clock" | "readOnly" | "submitCheck",
  read: AttemptView | null,
): TickStepResult {
  const open = read !== null && read.attempt.state === "in_progress";
  switch (phase) {
    case "clock":
      // Tried again on a later tick until the service answers.
      if (!read) return { changes: {}, effects: [{ kind: "countFailure" }, next("clock")] };
      return {
        changes: { clockStale: false },
        effects: [
          { kind: "takeClock", read },
          ...(open ? [] : [{ kind: "reloadClosed" } as const]),
          notify,
          next("clock"),
        ],
      };
    case "readOnly":
      if (open) return { changes: { readOnlyMisses: 0 }, effects: [next("readOnly")] };
      return {
        changes: {},
        effects: [
          ...(read ? [{ kind: "reloadClosed" } as const] : []),
          { kind: "next", phase: "readOnlyEnd" },
        ],
      };
    case "submitCheck":
      if (!read) {
        return {
          changes: {},
          effects: [
            { kind: "backOff", check: "submitCheck", misses: f.submitCheckMisses + 1 },
            next("submitCheck"),
          ],
        };
      }
      if (open)
        return {
          changes: { submitCheckAt: null, submitCheckMisses: 0 },
          effects: [next("submitCheck")],
        };
      // Closed: answering stops now, and the closing retries reach the receipt if this reload fails.
      return {
        changes: { submitCheckAt: null, submitCheckMisses: 0 },
        effects: [{ kind: "failClosed" }, { kind: "reloadClosed" }, notify, stop],
      };
  }
}
