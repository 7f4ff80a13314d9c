import * as Q from "../sync/queue";
import type { AttemptView, Receipt } from "../../core/service";
import type { Held } from "./held";
import { closedWith } from "./held";

// The reload that follows an attempt the service called closed: its receipt, then the attempt
// itself. An event comes in, the next state and the effects to run come out; nothing here waits
// or reads a clock (closing.ts runs the effects).

export interface ReloadState {
  readonly held: Held;
  readonly receipt: Receipt | null;
  readonly generation: number;
  // The attempt read still open, while it is being taken.
  readonly open: AttemptView | null;
}

export type ReloadEvent =
  | { kind: "start" }
  // Null when the receipt could not be read.
  | { kind: "receiptRead"; receipt: Receipt | null }
  // Null when the attempt could not be read.
  | { kind: "attemptRead"; read: AttemptView | null }
  | { kind: "readTaken"; moved: boolean }
  | { kind: "copyWritten" };

export type ReloadEffect =
  | { kind: "readReceipt" }
  | { kind: "reread" }
  // The session's own taking of a read still in progress (conflicts, paper, clock), reported back.
  | { kind: "takeReread"; read: AttemptView }
  | { kind: "takeClock"; read: AttemptView }
  | { kind: "persistCopy" }
  | { kind: "countFailure" }
  | { kind: "closeLocally" }
  | { kind: "done" };

export interface ReloadStepResult {
  state: ReloadState;
  effects: ReloadEffect[];
}

const done: ReloadEffect = { kind: "done" };

export function reloadStep(state: ReloadState, event: ReloadEvent): ReloadStepResult {
  switch (event.kind) {
    case "start":
      // Whatever a save still out says is about an attempt this reload may close.
      return {
        state: { ...state, generation: state.generation + 1 },
        effects: [{ kind: "readReceipt" }],
      };
    case "receiptRead":
      return { state: withReceipt(state, event.receipt), effects: [{ kind: "reread" }] };
    case "attemptRead":
      return afterRead(state, event.read);
    case "readTaken":
      return event.moved ? { state, effects: [{ kind: "persistCopy" }] } : stillOpen(state);
    case "copyWritten":
      return stillOpen(state);
  }
}

function withReceipt(state: ReloadState, receipt: Receipt | null): ReloadState {
  if (!receipt) return state;
  const view = state.held.view;
  return {
    ...state,
    receipt,
    held: {
      ...state.held,
      conflicts: null,
      view: { ...view, attempt: { ...view.attempt, state: receipt.state } },
    },
  };
}

function afterRead(state: ReloadState, read: AttemptView | null): ReloadStepResult {
  if (!read) return finish(state);
  if (read.attempt.state === "in_progress") {
    if (state.receipt) return finish(state);
    return { state: { ...state, open: read }, effects: [{ kind: "takeReread", read }] };
  }
  const closed = { ...state, held: closedWith(state.held, read) };
  return finish(closed, [{ kind: "takeClock", read }]);
}

// Not closed after all: saving goes on, after the backoff so a service that keeps saying closed
// cannot spin the loop.
function stillOpen(state: ReloadState): ReloadStepResult {
  const read = state.open!;
  const next = { ...state, open: null };
  if (next.held.queue.failure !== "attempt_closed") return finish(next);
  const queue = Q.rebase(next.held.queue, read.attempt.revision);
  return finish({ ...next, held: { ...next.held, queue } }, [{ kind: "countFailure" }]);
}

function finish(state: ReloadState, before: ReloadEffect[] = []): ReloadStepResult {
  const h = state.held;
  const inProgress = h.view.attempt.state === "in_progress";
  if (state.receipt || !inProgress) {
    const held = { ...h, queue: Q.fail(h.queue, "attempt_closed") };
    return { state: { ...state, held }, effects: [...before, { kind: "closeLocally" }, done] };
  }
  // Still closing (the service said closed and nothing could be read): tried again later.
  if (h.queue.failure === "attempt_closed")
    return { state, effects: [...before, { kind: "countFailure" }, done] };
  return { state, effects: [...before, done] };
}
