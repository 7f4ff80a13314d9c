import * as Q from "../sync/queue";
import type { AttemptRecord, AttemptView, Receipt } from "../../core/service";
import { attemptView } from "./testing/attemptView";
import type { Answer } from "../../shared/model/types";
import { heldFrom } from "./held";
import type { ReloadEffect, ReloadEvent, ReloadState } from "./reloadStep";
import { reloadStep } from "./reloadStep";

const yes: Answer = { kind: "boolean", value: true };

const view = (state: string, revision = 4, answers: Answer[] = []) =>
  attemptView(2, answers, { state, revision } as Partial<AttemptRecord>);

const receipt = { attemptId: "att_1", state: "submitted" } as unknown as Receipt;

// The service said closed: the queue carries that failure, and an answer waits to be sent.
function closing(): ReloadState {
  const held = heldFrom(view("in_progress"));
  const queue = Q.fail(Q.stageAnswer(held.queue, 0, yes), "attempt_closed");
  const conflicts = {
    answers: [{ itemIndex: 1, deviceAnswer: yes, serverAnswer: null }],
    selections: [],
  };
  return { held: { ...held, queue, conflicts }, receipt: null, generation: 3, open: null };
}

// Runs events through the step the way closing.ts does, returning the last state and effects.
function drive(events: ReloadEvent[], state = closing()) {
  let effects: ReloadEffect[] = [];
  for (const e of events) ({ state, effects } = reloadStep(state, e));
  return { state, effects: effects.map((e) => e.kind) };
}

const start: ReloadEvent = { kind: "start" };
const receiptRead = (r: Receipt | null): ReloadEvent => ({ kind: "receiptRead", receipt: r });
const attemptRead = (read: AttemptView | null): ReloadEvent => ({ kind: "attemptRead", read });

it("starts by reading the receipt, under a new generation", () => {
  const { state, effects } = drive([start]);
  expect(state.generation).toBe(4);
  expect(effects).toEqual(["readReceipt"]);
});

it.each([
  {
    case: "a receipt and a closed read close the attempt on the device",
    events: [start, receiptRead(receipt), attemptRead(view("submitted", 6, [yes]))],
    effects: ["takeClock", "closeLocally", "done"],
    state: "submitted",
    failure: "attempt_closed",
    conflicts: false,
  },
  {
    case: "a receipt alone (the attempt unread) closes it too",
    events: [start, receiptRead(receipt), attemptRead(null)],
    effects: ["closeLocally", "done"],
    state: "submitted",
    failure: "attempt_closed",
    conflicts: false,
  },
  {
    case: "a receipt beside a read still in progress trusts the receipt",
    events: [start, receiptRead(receipt), attemptRead(view("in_progress"))],
    effects: ["closeLocally", "done"],
    state: "submitted",
    failure: "attempt_closed",
    conflicts: false,
  },
  {
    case: "nothing read: still closing, tried again after the backoff",
    events: [start, receiptRead(null), attemptRead(null)],
    effects: ["countFailure", "done"],
    state: "in_progress",
    failure: "attempt_closed",
    conflicts: true,
  },
  {
    case: "no receipt and a closed read: closed with what the service kept",
    events: [start, receiptRead(null), attemptRead(view("expired", 6))],
    effects: ["takeClock", "closeLocally", "done"],
    state: "expired",
    failure: "attempt_closed",
    conflicts: false,
  },
])("$case", (c) => {
  const { state, effects } = drive(c.events);
  expect(effects).toEqual(c.effects);
  expect(state.held.view.attempt.state).toBe(c.state);
  expect(state.held.queue.failure).toBe(c.failure);
  expect(state.held.conflicts !== null).toBe(c.conflicts);
});

it("shows the closed read's answers, not the device's, once closed", () => {
  const { state } = drive([start, receiptRead(null), attemptRead(view("expired", 6, [yes]))]);
  expect(state.held.answers).toEqual([yes, null]);
});

describe("an attempt read still open, without a receipt", () => {
  const read = view("in_progress", 9);
  const reading = [start, receiptRead(null), attemptRead(read)];

  it("hands the read to the session to take", () => {
    expect(drive(reading).effects).toEqual(["takeReread"]);
  });

  it.each([
    { moved: false, events: [{ kind: "readTaken", moved: false }] as ReloadEvent[], then: [] },
    {
      moved: true,
      events: [{ kind: "readTaken", moved: true }, { kind: "copyWritten" }] as ReloadEvent[],
      then: ["persistCopy"],
    },
  ])("paper moved $moved: saving goes on at the read's revision, after the backoff", (c) => {
    if (c.moved) expect(drive([...reading, c.events[0]!]).effects).toEqual(c.then);
    const { state, effects } = drive([...reading, ...c.events]);
    expect(effects).toEqual(["countFailure", "done"]);
    expect(state.held.queue.failure).toBeNull();
    expect(state.held.queue.revision).toBe(9);
    expect(state.open).toBeNull();
  });

  it("leaves a queue the read found saving again as it is", () => {
    const held = closing().held;
    const saving = { ...closing(), held: { ...held, queue: { ...held.queue, failure: null } } };
    const { state, effects } = drive([...reading, { kind: "readTaken", moved: false }], saving);
    expect(effects).toEqual(["done"]);
    expect(state.held.queue.revision).toBe(4);
  });
});
