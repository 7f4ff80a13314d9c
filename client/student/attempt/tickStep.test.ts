import type { AttemptRecord, AttemptView } from "../../core/service";
import type { TickEffect, TickEvent, TickFacts, TickPhase } from "./tickStep";
import { clockJumpMs, readOnlyCheckMs, tickStep } from "./tickStep";

const now = 1_000_000;

// A quiet tick: nothing is due anywhere.
const quiet: TickFacts = {
  now,
  inProgress: true,
  closing: false,
  lastTickAt: now - 1000,
  clockStale: false,
  retryAt: 0,
  persistenceError: false,
  persistRetryAt: 0,
  copyStale: false,
  partsLeft: false,
  tidyAt: 0,
  recordsOwed: false,
  readOnly: false,
  readOnlyCheckAt: null,
  readOnlyMisses: 0,
  submitCheckAt: null,
  submitCheckMisses: 0,
  unsent: false,
};

function view(state: string): AttemptView {
  const attempt = { id: "att_1", state, items: [], answers: [] } as unknown as AttemptRecord;
  return { attempt, questions: [], serverTime: "2026-01-01T09:00:00Z" };
}

const kinds = (effects: TickEffect[]) =>
  effects.map((e) =>
    e.kind === "next" ? `next:${e.phase}` : e.kind === "reread" ? `reread:${e.phase}` : e.kind,
  );

// Walks a whole tick on the same facts, as long as no phase asks for a read: the effects of
// every phase passed, in order.
function walk(f: TickFacts): string[] {
  const all: string[] = [];
  let event: TickEvent | null = { kind: "phase", phase: "clock" };
  while (event) {
    const { effects } = tickStep(f, event);
    all.push(...kinds(effects).filter((k) => !k.startsWith("next:")));
    const go = effects.find((e) => e.kind === "next");
    event = go && go.kind === "next" ? { kind: "phase", phase: go.phase } : null;
  }
  return all;
}

it.each([
  { case: "nothing due", facts: {}, effects: ["stop"] },
  { case: "something unsent, backoff over", facts: { unsent: true }, effects: ["flush", "stop"] },
  {
    case: "something unsent, backoff running",
    facts: { unsent: true, retryAt: now + 5000 },
    effects: ["stop"],
  },
  {
    case: "a copy that failed, retry due",
    facts: { persistenceError: true },
    effects: ["persistCopy", "notify", "stop"],
  },
  {
    case: "a copy that failed, retry not yet due",
    facts: { persistenceError: true, persistRetryAt: now + 500 },
    effects: ["stop"],
  },
  {
    case: "a copy behind a moved paper",
    facts: { copyStale: true },
    effects: ["persistCopy", "notify", "stop"],
  },
  {
    case: "nothing is written for a closed attempt",
    facts: { copyStale: true, inProgress: false },
    effects: ["stop"],
  },
  { case: "parts left behind", facts: { partsLeft: true }, effects: ["tidyCopy", "stop"] },
  {
    case: "parts left behind, tried a moment ago",
    facts: { partsLeft: true, tidyAt: now + 500 },
    effects: ["stop"],
  },
  {
    case: "records owed of a closed attempt",
    facts: { recordsOwed: true, inProgress: false },
    effects: ["stop"],
  },
  {
    case: "a stale clock waits out the backoff before it asks",
    facts: { clockStale: true, retryAt: now + 5000 },
    effects: ["stop"],
  },
  {
    case: "a stale clock of a closed attempt is not asked",
    facts: { clockStale: true, inProgress: false },
    effects: ["stop"],
  },
  {
    case: "records owed",
    facts: { recordsOwed: true },
    effects: ["retryRecords", "notify", "stop"],
  },
  {
    case: "closing: the reload is tried again and ends the tick",
    facts: { closing: true, unsent: true },
    effects: ["reloadClosed", "notify", "stop"],
  },
  {
    case: "a retry time far ahead (clock set back) is due now",
    facts: { unsent: true, retryAt: now + 10 * 60000 },
    effects: ["flush", "stop"],
  },
])("$case", (c) => {
  expect(walk({ ...quiet, ...c.facts })).toEqual(c.effects);
});

describe("the clock", () => {
  it.each([
    { case: "a tick a second later", last: now - 1000, stale: false },
    { case: "a clock set back", last: now + 1, stale: true },
    { case: "a clock moved far ahead", last: now - clockJumpMs - 1, stale: true },
    { case: "the first tick", last: null, stale: false },
  ])("$case: stale $stale", (c) => {
    const { changes, effects } = tickStep(
      { ...quiet, lastTickAt: c.last },
      { kind: "phase", phase: "clock" },
    );
    expect(changes.lastTickAt).toBe(now);
    expect(changes.clockStale ?? false).toBe(c.stale);
    expect(kinds(effects)).toEqual(c.stale ? ["reread:clock"] : ["next:copy"]);
  });

  it.each([
    { read: null, effects: ["countFailure", "next:copy"], stale: undefined },
    { read: view("in_progress"), effects: ["takeClock", "notify", "next:copy"], stale: false },
    {
      read: view("expired"),
      effects: ["takeClock", "reloadClosed", "notify", "next:copy"],
      stale: false,
    },
  ])("a stale clock read again: $read.attempt.state", (c) => {
    const { changes, effects } = tickStep(
      { ...quiet, clockStale: true },
      { kind: "read", phase: "clock", read: c.read },
    );
    expect(kinds(effects)).toEqual(c.effects);
    expect(changes.clockStale).toBe(c.stale);
  });
});

describe("a player without the lease", () => {
  const readOnly = { ...quiet, readOnly: true };
  const phase = (p: TickPhase): TickEvent => ({ kind: "phase", phase: p });

  it("asks only every so often whether the test was handed in", () => {
    const first = tickStep(readOnly, phase("readOnly"));
    expect(first.changes.readOnlyCheckAt).toBe(now + readOnlyCheckMs);
    expect(kinds(first.effects)).toEqual(["next:submitCheck"]);
    const due = tickStep({ ...readOnly, readOnlyCheckAt: now }, phase("readOnly"));
    expect(kinds(due.effects)).toEqual(["reread:readOnly"]);
    expect(due.changes.readOnlyCheckAt).toBe(now + readOnlyCheckMs);
    for (const quietNow of [{ readOnly: false }, { closing: true }])
      expect(tickStep({ ...readOnly, ...quietNow }, phase("readOnly")).changes).toEqual({
        readOnlyCheckAt: null,
      });
  });

  it.each([
    { read: view("in_progress"), effects: ["next:submitCheck"] },
    { read: view("submitted"), effects: ["reloadClosed", "next:readOnlyEnd"] },
    { read: null, effects: ["next:readOnlyEnd"] },
  ])("after the read ($read.attempt.state)", (c) => {
    const { effects } = tickStep(readOnly, { kind: "read", phase: "readOnly", read: c.read });
    expect(kinds(effects)).toEqual(c.effects);
  });

  it("backs off while the test stays open, and ends the tick once it is closed", () => {
    const open = tickStep({ ...readOnly, readOnlyMisses: 2 }, phase("readOnlyEnd"));
    expect(open.effects).toEqual([
      { kind: "backOff", check: "readOnly", misses: 3 },
      { kind: "next", phase: "submitCheck" },
    ]);
    expect(
      kinds(tickStep({ ...readOnly, inProgress: false }, phase("readOnlyEnd")).effects),
    ).toEqual(["notify", "stop"]);
  });
});

describe("a submit that got no answer", () => {
  const watching = { ...quiet, submitCheckAt: now - 1 };

  it("is checked once due, and forgotten once the attempt is no longer open here", () => {
    const phase: TickEvent = { kind: "phase", phase: "submitCheck" };
    expect(kinds(tickStep(watching, phase).effects)).toEqual(["reread:submitCheck"]);
    expect(kinds(tickStep({ ...watching, submitCheckAt: now + 1000 }, phase).effects)).toEqual([
      "next:send",
    ]);
    expect(tickStep({ ...watching, closing: true }, phase).changes).toEqual({
      submitCheckAt: null,
    });
  });

  it.each([
    { read: null, effects: ["backOff", "next:send"], cleared: false },
    { read: view("in_progress"), effects: ["next:send"], cleared: true },
    {
      read: view("submitted"),
      effects: ["failClosed", "reloadClosed", "notify", "stop"],
      cleared: true,
    },
  ])("after the read ($read.attempt.state)", (c) => {
    const { changes, effects } = tickStep(
      { ...watching, submitCheckMisses: 1 },
      { kind: "read", phase: "submitCheck", read: c.read },
    );
    expect(kinds(effects)).toEqual(c.effects);
    expect(changes.submitCheckAt === null).toBe(c.cleared);
    if (!c.read) expect(effects[0]).toEqual({ kind: "backOff", check: "submitCheck", misses: 2 });
  });
});
