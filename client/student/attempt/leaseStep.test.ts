import * as Q from "../sync/queue";
import type { AttemptRecord } from "../../core/service";
import type { Answer } from "../../shared/model/types";
import type { Held } from "./held";
import { heldFrom } from "./held";
import type { LeaseEffect, LeaseEvent, LeaseState } from "./leaseStep";
import { leaseStep } from "./leaseStep";
import { attemptView } from "./testing/attemptView";

const text = (t: string): Answer => ({ kind: "text", text: t });
const view = (record: Partial<AttemptRecord> = {}) => attemptView(2, [], record);

// Another device holds the lease; this one has "a" committed and "ab" typed on item 0.
function readOnly(): LeaseState {
  let held: Held = heldFrom(view());
  const queue = Q.stageAnswer(held.queue, 0, text("ab"));
  held = { ...held, queue, typing: new Map([[0, text("a")]]), answers: [text("ab"), null] };
  return {
    held,
    writerGranted: false,
    earlierSavesFenced: false,
    generation: 5,
    grantToPersist: null,
    draftsHeld: false,
    taking: null,
  };
}

function drive(events: LeaseEvent[], start: LeaseState = readOnly()) {
  let state = start;
  let effects: LeaseEffect[] = [];
  for (const e of events) ({ state, effects } = leaseStep(state, e));
  return { state, effects: effects.map((e) => e.kind) };
}

const taken = view({ writerEpoch: 8, revision: 9 } as Partial<AttemptRecord>);

describe("taking the test over", () => {
  it("drops the old lease's drafts, takes the attempt under the new epoch, then holds the lease", () => {
    const first = leaseStep(readOnly(), { kind: "tookOver", view: taken });
    expect(first.state.generation).toBe(6);
    expect([...first.state.held.typing]).toEqual([]);
    expect(Object.fromEntries(first.state.held.queue.pending)).toEqual({ 0: text("a") });
    expect(first.effects).toEqual([{ kind: "takeRead", read: taken, writerEpoch: 8 }]);

    const { state, effects } = drive(
      [{ kind: "tookOver", view: taken }, { kind: "tookOverTaken" }],
      readOnly(),
    );
    expect(state.writerGranted).toBe(true);
    expect(state.earlierSavesFenced).toBe(true);
    expect(state.held.queue.revision).toBe(9);
    expect(effects).toEqual(["takeClock", "storeGrant"]);
  });

  it.each([
    { stored: true, owed: false },
    { stored: false, owed: true },
  ])("a grant the store took: $stored; owed for the tick: $owed", (c) => {
    const { state, effects } = drive([
      { kind: "tookOver", view: taken },
      { kind: "tookOverTaken" },
      { kind: "grantStored", stored: c.stored },
    ]);
    expect(state.grantToPersist !== null).toBe(c.owed);
    expect(effects).toEqual(["rememberOpen", "persistCopy", "notify", "flush", "done"]);
  });

  it.each([
    { code: "ATTEMPT_CLOSED", effects: ["reloadClosed", "notify", "done"], failure: null },
    {
      code: "WRITER_SUPERSEDED",
      effects: ["refreshHolder", "notify", "done"],
      failure: "lease_lost",
    },
    { code: null, effects: ["notify", "done"], failure: null },
  ])("refused with $code", (c) => {
    const owed = { ...readOnly(), grantToPersist: { view: view(), source: "start" as const } };
    const { state, effects } = drive([{ kind: "takeOverRefused", code: c.code }], owed);
    expect(effects).toEqual(c.effects);
    expect(state.held.queue.failure).toBe(c.failure);
    expect(state.grantToPersist === null).toBe(c.failure === "lease_lost");
  });
});

describe("learning the lease was lost", () => {
  const holding = (): LeaseState => ({
    ...readOnly(),
    writerGranted: true,
    grantToPersist: { view: view(), source: "start" },
  });

  it("lets the grant go and holds the drafts on screen before asking who holds it", () => {
    const { state, effects } = drive([{ kind: "lost" }], holding());
    expect(state.writerGranted).toBe(false);
    expect(state.grantToPersist).toBeNull();
    expect(state.draftsHeld).toBe(true);
    expect([...state.held.heldDrafts]).toEqual([[0, text("ab")]]);
    expect(effects).toEqual(["reread"]);
  });

  it.each([
    { case: "unread, drafts held", start: holding(), read: null, effects: ["persistCopy", "done"] },
    {
      case: "unread, nothing typed",
      start: { ...holding(), held: heldFrom(view()) },
      read: null,
      effects: ["done"],
    },
    {
      case: "closed meanwhile",
      start: holding(),
      read: view({ state: "submitted" } as Partial<AttemptRecord>),
      effects: ["reloadClosed", "done"],
    },
    { case: "still open", start: holding(), read: taken, effects: ["takeReread"] },
  ])("after the read: $case", (c) => {
    expect(
      drive([{ kind: "lost" }, { kind: "attemptRead", read: c.read }], c.start).effects,
    ).toEqual(c.effects);
  });

  it("follows the read's revision, then writes the copy", () => {
    const { state, effects } = drive(
      [{ kind: "lost" }, { kind: "attemptRead", read: taken }, { kind: "lostReadTaken" }],
      holding(),
    );
    expect(state.held.queue.revision).toBe(9);
    expect(state.writerGranted).toBe(false);
    expect(effects).toEqual(["persistCopy", "done"]);
  });
});
