import * as Q from "../sync/queue";
import type { AnswerQueue, Batch, FailureKind } from "../sync/queue";
import type { FirstSent } from "./sentLog";
import type { AttemptView, SaveResponsesRequest } from "../../core/service";

// The send loop's decisions: an event comes in, the next state and the effects to run come out.
// Nothing here waits, stores, sends or reads a clock; saveCycle.ts runs the effects and feeds
// what they learn back in.

export type RereadScope = "selection" | "revision";

// What one run of the loop carries from one event to the next.
export interface SaveRun {
  readonly rereads: number;
  readonly batch: Batch | null;
  // The session's generation when the batch was taken: a later one means its answer is stale.
  readonly takenAt: number;
  // Which refusal the re-read out answers.
  readonly rereading: RereadScope | null;
  // The re-read being taken, with the epoch this device held before it.
  readonly read: { view: AttemptView; localEpoch: number } | null;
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

export type SaveEvent =
  | { kind: "ready" }
  | { kind: "copyWritten"; written: boolean }
  | { kind: "saveAnswered"; reply: SaveReply; firstSent: FirstSent }
  // `read` is null when the re-read did not get through.
  | { kind: "rereadAnswered"; read: AttemptView | null }
  | { kind: "readTaken"; conflicts: boolean };

export type SaveEffect =
  | { kind: "notify" }
  // `report`: what the write came to is the next event; otherwise the loop goes on either way.
  | { kind: "persistCopy"; report: boolean }
  | { kind: "sendBatch"; batch: Batch; request: SaveResponsesRequest }
  | { kind: "reread" }
  // Conflicts against the read, then adopting it: the session's own machinery, reported back.
  | { kind: "takeRead"; read: AttemptView; withMarks: boolean }
  | { kind: "adoptView"; writerEpoch: number }
  | { kind: "dropGrant" }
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

// Re-reads in one run, refused count marks and revision conflicts together, so a service that
// keeps refusing cannot spin the loop.
export const maxRereads = 3;

export function newRun(): SaveRun {
  return { rereads: 0, batch: null, takenAt: 0, rereading: null, read: null };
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
      return afterReread(state, event.read);
    case "readTaken":
      return state.run.rereading === "selection"
        ? afterSelectionRead(state, event.conflicts)
        : afterRevisionRead(state, event.conflicts);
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
    return rereading({ ...state, queue }, "selection", before);
  }
  if (kind === "revision_conflict" && state.run.rereads < maxRereads)
    return rereading(state, "revision", before);
  return giveUp(state, kind, before);
}

function rereading(state: SaveState, scope: RereadScope, before: SaveEffect[]): SaveStepResult {
  const run = { ...state.run, rereads: state.run.rereads + 1, rereading: scope, read: null };
  return { state: { ...state, run }, effects: [...before, { kind: "reread" }] };
}

function afterReread(state: SaveState, read: AttemptView | null): SaveStepResult {
  const scope = state.run.rereading;
  if (!read) {
    if (scope === "selection")
      return stopWithFailure({ ...state, queue: { ...state.queue, failure: "unknown" } });
    return giveUp(state, "revision_conflict");
  }
  if (scope === "selection" && read.attempt.state !== "in_progress")
    return { state, effects: [{ kind: "reloadClosed" }, notify, stop] };
  const localEpoch = state.view.attempt.writerEpoch;
  return {
    state: { ...state, run: { ...state.run, read: { view: read, localEpoch } } },
    effects: [{ kind: "takeRead", read, withMarks: scope === "revision" }],
  };
}

// In a class test a read under another epoch means another device took the test over.
function leaseMoved(state: SaveState): boolean {
  const read = state.run.read!;
  return state.classTest && read.view.attempt.writerEpoch !== read.localEpoch;
}

function afterSelectionRead(state: SaveState, conflicts: boolean): SaveStepResult {
  const { view, localEpoch } = state.run.read!;
  const revision = view.attempt.revision;
  let queue = Q.rebase(state.queue, revision);
  const effects: SaveEffect[] = [];
  const lost = leaseMoved(state);
  if (lost) {
    queue = Q.fail(queue, "lease_lost");
    effects.push({ kind: "dropGrant" });
  }
  const clear = !conflicts && !lost;
  if (clear) {
    queue = { ...queue, marks: new Map() };
    effects.push({ kind: "adoptView", writerEpoch: localEpoch });
  }
  effects.push({ kind: "persistCopy", report: false }, notify, clear ? { kind: "next" } : stop);
  return { state: { ...state, queue }, effects };
}

function afterRevisionRead(state: SaveState, conflicts: boolean): SaveStepResult {
  const read = state.run.read!.view.attempt;
  if (read.state !== "in_progress") {
    return {
      state: { ...state, queue: Q.fail(state.queue, "attempt_closed") },
      effects: [{ kind: "reloadClosed" }, notify, stop],
    };
  }
  const queue = Q.rebase(state.queue, read.revision);
  if (leaseMoved(state)) {
    return {
      state: { ...state, queue: Q.fail(queue, "lease_lost") },
      effects: [{ kind: "dropGrant" }, { kind: "persistCopy", report: false }, notify, stop],
    };
  }
  if (conflicts) {
    // The batch goes back to the queue; the student chooses before anything more is sent.
    return {
      state: { ...state, queue: Q.rebase(Q.fail(queue, "revision_conflict"), read.revision) },
      effects: [{ kind: "persistCopy", report: false }, notify, stop],
    };
  }
  return {
    state: { ...state, queue: { ...Q.fail(queue, "revision_conflict"), failure: null } },
    effects: [notify, { kind: "next" }],
  };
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
