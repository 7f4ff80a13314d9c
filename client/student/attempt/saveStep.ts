import * as Q from "../sync/queue";
import type { AnswerQueue, Batch, FailureKind } from "../sync/queue";
import type { FirstSent } from "./sentLog";
import type { AttemptView, SaveResponsesRequest } from "../../core/service";

// The send loop's decisions: an event comes in, the next state and the effects to run come out.
// Nothing here waits, stores, sends or reads a clock; saveCycle.ts runs the effects and feeds
// what they learn back in.

// What one run of the loop carries from one event to the next.
export interface SaveRun {
  readonly rereads: number;
  readonly batch: Batch | null;
  // The session's generation when the batch was taken: a later one means its answer is stale.
  readonly takenAt: number;
}

export interface SaveState {
  readonly queue: AnswerQueue;
  readonly view: AttemptView;
  readonly failures: number;
  readonly retryAt: number;
  readonly earlierSavesFenced: boolean;
  readonly generation: number;
  readonly classTest: boolean;
  readonly canSave: boolean;
  readonly run: SaveRun;
}

export type SaveReply =
  | { kind: "saved"; revision: number; acceptedAt: string }
  | { kind: "refused"; code: string }
  | { kind: "noReply" }
  // The service answered but its acknowledgement could not be read: the save may have landed.
  | { kind: "unreadable"; code: string | null };

export type RereadOutcome = "continue" | "stop" | "failed";

export type SaveEvent =
  | { kind: "ready" }
  | { kind: "copyWritten"; written: boolean }
  | { kind: "saveAnswered"; reply: SaveReply; firstSent: FirstSent }
  | { kind: "rereadAnswered"; scope: "selection" | "revision"; outcome: RereadOutcome };

export type SaveEffect =
  | { kind: "notify" }
  // `report`: what the write came to is the next event; otherwise the loop goes on either way.
  | { kind: "persistCopy"; report: boolean }
  | { kind: "sendBatch"; batch: Batch; request: SaveResponsesRequest }
  | { kind: "reread"; scope: "selection" | "revision" }
  | { kind: "countFailure" }
  | { kind: "reloadClosed" }
  | { kind: "refreshLeaseHolder" }
  | { kind: "runAgain" }
  | { kind: "forgetSent"; sent: FirstSent }
  | { kind: "sentAccepted"; batch: Batch }
  | { kind: "recordRefusal"; itemIndex: number; code: string }
  | { kind: "next" }
  | { kind: "stop" };

export interface SaveStepResult {
  state: SaveState;
  effects: SaveEffect[];
}

// Shared with revision conflicts so a service that keeps refusing cannot spin the loop.
export const maxRereads = 3;

export function newRun(): SaveRun {
  return { rereads: 0, batch: null, takenAt: 0 };
}

export function saveStep(state: SaveState, event: SaveEvent): SaveStepResult {
  switch (event.kind) {
    case "ready":
      return take(state);
    case "copyWritten":
      return afterCopy(state, event.written);
    case "saveAnswered":
      return afterSave(state, event.reply, event.firstSent);
    case "rereadAnswered":
      return afterReread(state, event.scope, event.outcome);
  }
}

const stop: SaveEffect = { kind: "stop" };
const notify: SaveEffect = { kind: "notify" };

function take(state: SaveState): SaveStepResult {
  if (!state.canSave) return { state, effects: [stop] };
  // With nothing queued, a session that may still meet an earlier save sends an empty batch:
  // accepted, it shuts that save out; refused as a conflict, the re-read shows it.
  const batch =
    Q.takeBatch(state.queue) ?? (state.earlierSavesFenced ? null : Q.takeEmptyBatch(state.queue));
  if (!batch) return { state, effects: [stop] };
  return {
    state: {
      ...state,
      queue: batch.queue,
      run: { ...state.run, batch, takenAt: state.generation },
    },
    effects: [notify, { kind: "persistCopy", report: true }],
  };
}

// The view or lease changed while the batch was out: it goes back to the queue and the loop
// runs again on what is now known.
function requeue(state: SaveState, before: SaveEffect[] = []): SaveStepResult {
  const failure = state.queue.failure;
  return {
    state: { ...state, queue: { ...Q.fail(state.queue, "unknown"), failure } },
    effects: [...before, { kind: "runAgain" }, notify, stop],
  };
}

function afterCopy(state: SaveState, written: boolean): SaveStepResult {
  const batch = state.run.batch!;
  if (state.run.takenAt !== state.generation) return requeue(state);
  // In a class test a copy that cannot be written does not hold the batch back: the service
  // holding the answer beats nobody holding it, and the writer epoch later tells this
  // device's own sends from another's. Practice has no epoch, so there nothing leaves that
  // no copy holds; the warning shows and the write is retried meanwhile.
  if (!written && !state.classTest && (batch.answers.length > 0 || batch.marks.length > 0)) {
    return {
      state: { ...state, queue: Q.fail(state.queue, "unknown") },
      effects: [{ kind: "countFailure" }, notify, stop],
    };
  }
  const request: SaveResponsesRequest = {
    expectedRevision: state.queue.revision,
    responses: batch.answers,
  };
  if (state.classTest) request.writerEpoch = state.view.attempt.writerEpoch;
  if (batch.marks.length > 0) request.selections = batch.marks;
  return { state, effects: [{ kind: "sendBatch", batch, request }] };
}

function afterSave(state: SaveState, reply: SaveReply, firstSent: FirstSent): SaveStepResult {
  const batch = state.run.batch!;
  const before: SaveEffect[] = [];
  // A refused batch changed nothing, so what it was first to send cannot be found on the
  // service later as this device's: kept, another device's equal answer would pass unseen.
  // Only a revision conflict may answer a second copy of a batch whose first copy landed.
  if (reply.kind === "refused" && reply.code !== "REVISION_CONFLICT")
    before.push({ kind: "forgetSent", sent: firstSent });
  if (state.run.takenAt !== state.generation) return requeue(state, before);
  if (reply.kind === "saved") {
    return {
      state: {
        ...state,
        failures: 0,
        retryAt: 0,
        earlierSavesFenced: true,
        view: withAccepted(state.view, batch, reply.revision),
        queue: Q.acknowledge(state.queue, reply.revision, reply.acceptedAt),
        run: { ...state.run, rereads: 0 },
      },
      effects: [
        ...before,
        { kind: "sentAccepted", batch },
        { kind: "persistCopy", report: false },
        notify,
        { kind: "next" },
      ],
    };
  }
  const code = reply.kind === "noReply" ? null : reply.code;
  let kind: FailureKind = Q.failureKindOf(code);
  // A batch without answers has no answer to set aside: its marks are kept (dropping them
  // would leave the screen's counted set unsaved while the status says saved) and it waits
  // for the backoff instead.
  if (kind === "rejected" && batch.answers.length === 0) kind = "unknown";
  if (kind === "rejected") {
    const queue = Q.fail(state.queue, "rejected");
    const single = batch.answers.length === 1 ? batch.answers[0]!.itemIndex : null;
    if (single !== null && queue.rejected.has(single))
      before.push({ kind: "recordRefusal", itemIndex: single, code: code ?? "ANSWER_INVALID" });
    return {
      state: { ...state, queue },
      effects: [...before, { kind: "persistCopy", report: false }, notify, { kind: "next" }],
    };
  }
  if (kind === "selection_conflict") {
    let queue = Q.fail(state.queue, "selection_conflict");
    queue = { ...queue, marks: Q.restoreMarks(queue, batch.marks) };
    if (state.run.rereads >= maxRereads)
      return stopWithFailure({ ...state, queue: { ...queue, failure: "unknown" } }, before);
    return {
      state: { ...state, queue, run: { ...state.run, rereads: state.run.rereads + 1 } },
      effects: [...before, { kind: "reread", scope: "selection" }],
    };
  }
  if (kind === "revision_conflict" && state.run.rereads < maxRereads) {
    return {
      state: { ...state, run: { ...state.run, rereads: state.run.rereads + 1 } },
      effects: [...before, { kind: "reread", scope: "revision" }],
    };
  }
  return giveUp(state, kind, before);
}

function afterReread(
  state: SaveState,
  scope: "selection" | "revision",
  outcome: RereadOutcome,
): SaveStepResult {
  if (outcome === "continue") return { state, effects: [{ kind: "next" }] };
  if (outcome === "stop") return { state, effects: [stop] };
  if (scope === "selection")
    return stopWithFailure({ ...state, queue: { ...state.queue, failure: "unknown" } });
  return giveUp(state, "revision_conflict");
}

function stopWithFailure(state: SaveState, before: SaveEffect[] = []): SaveStepResult {
  return {
    state,
    effects: [
      ...before,
      { kind: "persistCopy", report: false },
      { kind: "countFailure" },
      notify,
      stop,
    ],
  };
}

function giveUp(state: SaveState, kind: FailureKind, before: SaveEffect[] = []): SaveStepResult {
  const then: SaveEffect =
    kind === "attempt_closed"
      ? { kind: "reloadClosed" }
      : kind === "lease_lost"
        ? { kind: "refreshLeaseHolder" }
        : { kind: "countFailure" };
  return {
    state: { ...state, queue: Q.fail(state.queue, kind) },
    effects: [...before, then, notify, stop],
  };
}

function withAccepted(view: AttemptView, batch: Batch, revision: number): AttemptView {
  const attempt = view.attempt;
  const answers = attempt.items.map((_, i) => attempt.answers[i] ?? null);
  for (const a of batch.answers) answers[a.itemIndex] = a.answer;
  const marked = new Set(attempt.countMarked);
  for (const m of batch.marks) {
    if (m.counted) marked.add(m.itemIndex);
    else marked.delete(m.itemIndex);
  }
  return {
    ...view,
    attempt: { ...attempt, revision, answers, countMarked: [...marked].sort((a, b) => a - b) },
  };
}
