import type { AttemptRecord, AttemptView, Receipt } from "../../core/service";
import { attemptView } from "./testing/attemptView";
import { heldFrom } from "./held";
import type { DeadlineEffect, DeadlineEvent, DeadlineState } from "./deadlineStep";
import { deadlineStep } from "./deadlineStep";

const view = (state = "in_progress") => attemptView(1, [], { state } as Partial<AttemptRecord>);

const receipt = { attemptId: "att_1", state: "expired" } as unknown as Receipt;
const open: DeadlineState = { held: heldFrom(view()), receipt: null, readOk: false };
const closed = (s: DeadlineState): DeadlineState => ({ ...s, held: heldFrom(view("expired")) });

const flushed: DeadlineEvent = { kind: "flushed" };
const read = (v: AttemptView | null): DeadlineEvent => ({ kind: "attemptRead", read: v });
const taken = (moved: boolean): DeadlineEvent => ({ kind: "readTaken", moved });
const left = (ms: number | null): DeadlineEvent => ({ kind: "timeLeft", ms });
const reloaded: DeadlineEvent = { kind: "reloaded" };

// Runs events through the step the way closing.ts does, each with the state the session would
// then hold (`after` stands in for what a reload did to it).
function drive(events: DeadlineEvent[], start = open, after = (s: DeadlineState) => s) {
  let s = start;
  let effects: DeadlineEffect[] = [];
  for (const e of events)
    ({ state: s, effects } = deadlineStep(e.kind === "reloaded" ? after(s) : s, e));
  return effects.map((e) => (e.kind === "finish" ? `finish:${e.outcome}` : e.kind));
}

it.each([
  { case: "sends what waits first", events: [{ kind: "start" }], effects: ["flush"] },
  {
    case: "closed with its receipt already: closed",
    events: [flushed],
    start: { ...closed(open), receipt },
    effects: ["finish:closed"],
  },
  {
    case: "closed without a receipt: reloaded, then closed",
    events: [flushed],
    start: closed(open),
    effects: ["reloadClosed", "finish:closed"],
  },
  { case: "open: the service is asked", events: [flushed], effects: ["reread"] },
  {
    case: "time left at the service (an extension): open",
    events: [flushed, read(view()), taken(false), left(90000)],
    effects: ["notify", "finish:open"],
  },
  {
    case: "no time limit at the service: open",
    events: [flushed, read(view()), taken(false), left(null)],
    effects: ["notify", "finish:open"],
  },
  {
    case: "a moved paper is written down before the time is measured",
    events: [flushed, read(view()), taken(true)],
    effects: ["persistCopy"],
  },
  {
    case: "no time left: the reload closes it",
    events: [flushed, read(view()), taken(false), left(0), reloaded],
    after: closed,
    effects: ["notify", "finish:closed"],
  },
  {
    case: "read closed: reloaded, not taken as open",
    events: [flushed, read(view("expired"))],
    effects: ["reloadClosed"],
  },
  {
    case: "read closed: the reload closes it",
    events: [flushed, read(view("expired")), reloaded],
    after: closed,
    effects: ["notify", "finish:closed"],
  },
  {
    case: "unread, and still open after the reload: unreachable",
    events: [flushed, read(null), reloaded],
    effects: ["notify", "finish:unreachable"],
  },
  {
    case: "read, no time left, yet open after the reload: open",
    events: [flushed, read(view()), taken(false), left(0), reloaded],
    effects: ["notify", "finish:open"],
  },
])("$case", (c) => {
  expect(drive(c.events as DeadlineEvent[], c.start, c.after)).toEqual(c.effects);
});

it("hands on the time it measured", () => {
  const { effects } = deadlineStep(open, left(90000));
  expect(effects.at(-1)).toEqual({ kind: "finish", outcome: "open", remainingMs: 90000 });
});
