import * as Q from "../sync/queue";
import type { Receipt, SubmitOutcome } from "../../core/service";
import type { Held } from "./held";
import { readyToSubmit } from "./held";

// Handing the test in. An event comes in, the next state and the effects to run come out;
// nothing here waits, sends or reads a clock (closing.ts runs the effects).

export interface SubmitState {
  readonly held: Held;
  readonly receipt: Receipt | null;
  readonly generation: number;
  readonly writerGranted: boolean;
}

export type SubmitReply =
  | { kind: "submitted"; outcome: SubmitOutcome }
  | { kind: "refused"; code: string }
  // No answer: the service may have handed it in before the connection dropped.
  | { kind: "noReply" }
  | { kind: "unreadable"; code: string | null };

export type SubmitEvent =
  { kind: "start" } | { kind: "flushed" } | { kind: "submitAnswered"; reply: SubmitReply };

export type SubmitEffect =
  | { kind: "flush" }
  | { kind: "reloadClosed" }
  | { kind: "submit" }
  // From now on the tick asks whether a submit that got no answer landed, or stops asking.
  | { kind: "watchSubmit"; watch: boolean }
  | { kind: "closeLocally" }
  | { kind: "notify" }
  // What the student is shown next: the receipt as it now stands, or nothing when the test
  // stays open for the student to see why.
  | { kind: "done"; receipt: boolean };

export interface SubmitStepResult {
  state: SubmitState;
  effects: SubmitEffect[];
}

const notify: SubmitEffect = { kind: "notify" };
const done: SubmitEffect = { kind: "done", receipt: true };
const notHandedIn: SubmitEffect = { kind: "done", receipt: false };
const reload: SubmitEffect = { kind: "reloadClosed" };

export function submitStep(state: SubmitState, event: SubmitEvent): SubmitStepResult {
  switch (event.kind) {
    case "start":
      // Without the lease this device may not hand the test in.
      if (inProgress(state) && !state.writerGranted) return { state, effects: [notHandedIn] };
      return { state, effects: [{ kind: "flush" }] };
    case "flushed":
      return afterFlush(state);
    case "submitAnswered":
      return afterSubmit(state, event.reply);
  }
}

function inProgress(state: SubmitState): boolean {
  return state.held.view.attempt.state === "in_progress";
}

function afterFlush(state: SubmitState): SubmitStepResult {
  const h = state.held;
  const closing = inProgress(state) && !state.receipt && h.queue.failure === "attempt_closed";
  if (closing) return { state, effects: [reload, notify, done] };
  if (inProgress(state)) {
    if (h.conflicts || !readyToSubmit(h)) return { state, effects: [notify, notHandedIn] };
    return { state, effects: [{ kind: "submit" }] };
  }
  return { state, effects: [...(state.receipt ? [] : [reload]), notify, done] };
}

function afterSubmit(state: SubmitState, reply: SubmitReply): SubmitStepResult {
  const watch: SubmitEffect = { kind: "watchSubmit", watch: reply.kind === "noReply" };
  if (reply.kind === "submitted") {
    const view = state.held.view;
    return {
      state: {
        ...state,
        generation: state.generation + 1,
        receipt: reply.outcome.receipt,
        held: { ...state.held, view: { ...view, attempt: reply.outcome.attempt } },
      },
      effects: [watch, { kind: "closeLocally" }, notify, done],
    };
  }
  const code = reply.kind === "noReply" ? null : reply.code;
  const closed = Q.failureKindOf(code) === "attempt_closed";
  return { state, effects: [watch, ...(closed ? [reload] : []), notify, done] };
}
