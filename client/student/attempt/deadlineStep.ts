import type { Receipt } from "../../core/service";
import type { AttemptView } from "../../core/service";
import type { Held } from "./held";

// At the local zero the service decides: an extension or a clock that differs keeps the test
// open. An event comes in, the next state and the effects to run come out; nothing here waits,
// sends or reads a clock (closing.ts runs the effects and measures the time left).

export interface DeadlineState {
  readonly held: Held;
  readonly receipt: Receipt | null;
  // Whether the attempt could be read at the zero.
  readonly readOk: boolean;
}

export type DeadlineEvent =
  | { kind: "start" }
  | { kind: "flushed" }
  | { kind: "attemptRead"; read: AttemptView | null }
  | { kind: "readTaken"; moved: boolean }
  | { kind: "copyWritten" }
  // Null when the attempt has no time limit.
  | { kind: "timeLeft"; ms: number | null }
  | { kind: "reloaded" };

export type DeadlineOutcomeKind = "closed" | "open" | "unreachable";

export type DeadlineEffect =
  | { kind: "flush" }
  | { kind: "reread" }
  | { kind: "takeReread"; read: AttemptView }
  | { kind: "persistCopy" }
  | { kind: "measureTimeLeft" }
  // `report`: what the reload came to is the next event (unless the session is gone meanwhile).
  | { kind: "reloadClosed"; report: boolean }
  | { kind: "notify" }
  // `remainingMs`: the time left when it was measured on the way; otherwise measured at the end.
  | { kind: "finish"; outcome: DeadlineOutcomeKind; remainingMs?: number | null };

export interface DeadlineStepResult {
  state: DeadlineState;
  effects: DeadlineEffect[];
}

const notify: DeadlineEffect = { kind: "notify" };
const reload: DeadlineEffect = { kind: "reloadClosed", report: true };

function inProgress(state: DeadlineState): boolean {
  return state.held.view.attempt.state === "in_progress";
}

export function deadlineStep(state: DeadlineState, event: DeadlineEvent): DeadlineStepResult {
  switch (event.kind) {
    case "start":
      return { state, effects: [{ kind: "flush" }] };
    case "flushed":
      if (state.receipt || !inProgress(state)) {
        const closed: DeadlineEffect = { kind: "finish", outcome: "closed" };
        return {
          state,
          effects: state.receipt ? [closed] : [{ kind: "reloadClosed", report: false }, closed],
        };
      }
      return { state, effects: [{ kind: "reread" }] };
    case "attemptRead": {
      const read = event.read;
      const next = { ...state, readOk: read !== null };
      if (read && read.attempt.state === "in_progress")
        return { state: next, effects: [{ kind: "takeReread", read }] };
      return { state: next, effects: [reload] };
    }
    case "readTaken":
      return {
        state,
        effects: [event.moved ? { kind: "persistCopy" } : { kind: "measureTimeLeft" }],
      };
    case "copyWritten":
      return { state, effects: [{ kind: "measureTimeLeft" }] };
    case "timeLeft":
      if (event.ms === null || event.ms > 0)
        return {
          state,
          effects: [notify, { kind: "finish", outcome: "open", remainingMs: event.ms }],
        };
      // The zero holds at the service too: the reload finds the attempt closed (or not yet).
      return { state, effects: [reload] };
    case "reloaded": {
      const outcome: DeadlineOutcomeKind = !inProgress(state)
        ? "closed"
        : state.readOk
          ? "open"
          : "unreachable";
      return { state, effects: [notify, { kind: "finish", outcome }] };
    }
  }
}
