import * as Q from "../sync/queue";
import type { AttemptView } from "../../core/service";
import type { GrantSource } from "./core";
import type { Held } from "./held";
import { discardDrafts, holdDrafts } from "./held";

// The writer lease of a class test: taking it over, and learning it was lost. An event comes in,
// the next state and the effects to run come out; nothing here waits, stores or sends
// (lease.ts runs the effects).

export interface LeaseState {
  readonly held: Held;
  readonly writerGranted: boolean;
  readonly earlierSavesFenced: boolean;
  readonly generation: number;
  // A writer grant the store has yet to take.
  readonly grantToPersist: { view: AttemptView; source: GrantSource } | null;
  // Drafts were held back when the lease was found lost, so the copy must follow.
  readonly draftsHeld: boolean;
  // The attempt as the takeover or the read returned it, while it is being taken.
  readonly taking: AttemptView | null;
}

export type LeaseEvent =
  | { kind: "takeOver" }
  // The takeover's answer: the attempt under the new epoch, or the refusal's code (null: none).
  | { kind: "tookOver"; view: AttemptView }
  | { kind: "takeOverRefused"; code: string | null }
  | { kind: "lost" }
  // Null when the read did not get through.
  | { kind: "attemptRead"; read: AttemptView | null }
  // The takeover's attempt taken, or the read after the lease was lost.
  | { kind: "tookOverTaken" }
  | { kind: "lostReadTaken" }
  | { kind: "grantStored"; stored: boolean };

export type LeaseEffect =
  | { kind: "sendTakeOver" }
  | { kind: "reread" }
  // The session's own taking of the attempt (paper, conflicts, adopting it), under the epoch given.
  | { kind: "takeRead"; read: AttemptView; writerEpoch: number }
  // The read of an attempt whose lease another device holds, taken as it stands.
  | { kind: "takeReread"; read: AttemptView }
  | { kind: "takeClock"; read: AttemptView }
  | { kind: "storeGrant"; view: AttemptView }
  | { kind: "rememberOpen" }
  | { kind: "persistCopy" }
  | { kind: "reloadClosed" }
  // Who holds the lease now, asked as the lost lease's step does.
  | { kind: "refreshHolder" }
  | { kind: "notify" }
  | { kind: "flush" }
  // `took`: the takeover went through (the runner still checks the session is open).
  | { kind: "done"; took: boolean };

export interface LeaseStepResult {
  state: LeaseState;
  effects: LeaseEffect[];
}

const notify: LeaseEffect = { kind: "notify" };

export function leaseStep(state: LeaseState, event: LeaseEvent): LeaseStepResult {
  switch (event.kind) {
    case "takeOver":
      return { state, effects: [{ kind: "sendTakeOver" }] };
    case "takeOverRefused":
      return refused(state, event.code);
    case "tookOver": {
      // Whatever was typed and not committed belongs to the lease this takeover ends.
      const next = {
        ...state,
        generation: state.generation + 1,
        held: discardDrafts(state.held),
        taking: event.view,
      };
      const epoch = event.view.attempt.writerEpoch;
      return { state: next, effects: [{ kind: "takeRead", read: event.view, writerEpoch: epoch }] };
    }
    case "tookOverTaken":
      return tookOverReadTaken(state);
    case "lostReadTaken":
      return lostReadTaken(state);
    case "grantStored": {
      const view = state.taking!;
      const next = {
        ...state,
        taking: null,
        grantToPersist: event.stored ? state.grantToPersist : { view, source: "takeover" as const },
      };
      return {
        state: next,
        effects: [
          { kind: "rememberOpen" },
          { kind: "persistCopy" },
          notify,
          { kind: "flush" },
          { kind: "done", took: true },
        ],
      };
    }
    case "lost": {
      const drafts = holdDrafts(state.held);
      return {
        state: {
          ...state,
          writerGranted: false,
          grantToPersist: null,
          held: drafts ?? state.held,
          draftsHeld: drafts !== null,
        },
        effects: [{ kind: "reread" }],
      };
    }
    case "attemptRead":
      return afterLostRead(state, event.read);
  }
}

function refused(state: LeaseState, code: string | null): LeaseStepResult {
  const kind = Q.failureKindOf(code);
  const done: LeaseEffect = { kind: "done", took: false };
  if (kind === "attempt_closed")
    return { state, effects: [{ kind: "reloadClosed" }, notify, done] };
  if (kind === "lease_lost") {
    const held = { ...state.held, queue: Q.fail(state.held.queue, "lease_lost") };
    return {
      state: { ...state, held, grantToPersist: null },
      effects: [{ kind: "refreshHolder" }, notify, done],
    };
  }
  return { state, effects: [notify, done] };
}

// The takeover's attempt is taken: this device writes under the new epoch from now on, and no
// save of an earlier run can land after it.
function tookOverReadTaken(state: LeaseState): LeaseStepResult {
  const view = state.taking!;
  const held = { ...state.held, queue: Q.rebase(state.held.queue, view.attempt.revision) };
  return {
    state: { ...state, held, writerGranted: true, earlierSavesFenced: true },
    effects: [
      { kind: "takeClock", read: view },
      { kind: "storeGrant", view },
    ],
  };
}

function afterLostRead(state: LeaseState, read: AttemptView | null): LeaseStepResult {
  const done: LeaseEffect = { kind: "done", took: false };
  if (!read) return { state, effects: state.draftsHeld ? [{ kind: "persistCopy" }, done] : [done] };
  if (read.attempt.state !== "in_progress")
    return { state, effects: [{ kind: "reloadClosed" }, done] };
  return { state: { ...state, taking: read }, effects: [{ kind: "takeReread", read }] };
}

function lostReadTaken(state: LeaseState): LeaseStepResult {
  const read = state.taking!;
  const held = { ...state.held, queue: { ...state.held.queue, revision: read.attempt.revision } };
  return {
    state: { ...state, held, taking: null },
    effects: [{ kind: "persistCopy" }, { kind: "done", took: false }],
  };
}
