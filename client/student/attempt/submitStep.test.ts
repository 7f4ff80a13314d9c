import * as Q from "../sync/queue";
import type { AttemptRecord, Receipt, SubmitOutcome } from "../../core/service";
import { attemptView } from "./testing/attemptView";
import type { Answer } from "../../shared/model/types";
import type { Held } from "./held";
import { heldFrom } from "./held";
import type { SubmitEffect, SubmitEvent, SubmitReply, SubmitState } from "./submitStep";
import { submitStep } from "./submitStep";

const yes: Answer = { kind: "boolean", value: true };

const view = (state = "in_progress") => attemptView(2, [], { state } as Partial<AttemptRecord>);

const receipt = { attemptId: "att_1", state: "submitted" } as unknown as Receipt;
const outcome = { attempt: view("submitted").attempt, receipt } as SubmitOutcome;

function state(change: (h: Held) => Held = (h) => h, extra: Partial<SubmitState> = {}) {
  return {
    held: change(heldFrom(view())),
    receipt: null,
    generation: 2,
    writerGranted: true,
    ...extra,
  };
}

const flushed: SubmitEvent = { kind: "flushed" };
const answered = (reply: SubmitReply): SubmitEvent => ({ kind: "submitAnswered", reply });

function drive(events: SubmitEvent[], start: SubmitState = state()) {
  let s = start;
  let effects: SubmitEffect[] = [];
  for (const e of events) ({ state: s, effects } = submitStep(s, e));
  const kinds = effects.map((e) =>
    e.kind === "done" ? `done:${e.receipt ? "receipt" : "none"}` : e.kind,
  );
  return { state: s, effects: kinds };
}

const queued = (h: Held): Held => ({ ...h, queue: Q.stageAnswer(h.queue, 0, yes) });
const refused = (h: Held): Held => ({
  ...h,
  queue: Q.fail(Q.takeBatch(Q.stageAnswer(h.queue, 0, yes))!.queue, "rejected"),
});
const conflicted = (h: Held): Held => ({
  ...h,
  conflicts: { answers: [{ itemIndex: 0, deviceAnswer: yes, serverAnswer: null }], selections: [] },
});
const closing = (h: Held): Held => ({ ...h, queue: Q.fail(h.queue, "attempt_closed") });

describe("before the test is sent in", () => {
  it("sends what waits first, and only a device holding the lease hands it in", () => {
    expect(drive([{ kind: "start" }]).effects).toEqual(["flush"]);
    expect(drive([{ kind: "start" }], state(undefined, { writerGranted: false })).effects).toEqual([
      "done:none",
    ]);
  });

  it.each([
    { case: "all saved", start: state(), effects: ["submit"] },
    { case: "an answer still unsent", start: state(queued), effects: ["notify", "done:none"] },
    { case: "an answer refused", start: state(refused), effects: ["notify", "done:none"] },
    { case: "a conflict open", start: state(conflicted), effects: ["notify", "done:none"] },
    {
      case: "the service said closed",
      start: state(closing),
      effects: ["reloadClosed", "notify", "done:receipt"],
    },
    {
      case: "closed already, no receipt",
      start: state((h) => ({ ...h, view: view("expired") })),
      effects: ["reloadClosed", "notify", "done:receipt"],
    },
    {
      case: "closed already, with its receipt",
      start: state((h) => ({ ...h, view: view("submitted") }), { receipt }),
      effects: ["notify", "done:receipt"],
    },
  ])("after sending what waits: $case", (c) => {
    expect(drive([flushed], c.start).effects).toEqual(c.effects);
  });
});

describe("the service's answer to the submit", () => {
  it("takes the receipt and the closed attempt, then closes on the device", () => {
    const { state: s, effects } = drive([flushed, answered({ kind: "submitted", outcome })]);
    expect(effects).toEqual(["watchSubmit", "closeLocally", "notify", "done:receipt"]);
    expect(s.receipt).toBe(receipt);
    expect(s.held.view.attempt.state).toBe("submitted");
    expect(s.generation).toBe(3);
  });

  it.each([
    { reply: { kind: "noReply" } as const, watch: true, reload: false },
    { reply: { kind: "refused", code: "DEADLINE_PASSED" } as const, watch: false, reload: true },
    { reply: { kind: "refused", code: "ATTEMPT_CLOSED" } as const, watch: false, reload: true },
    { reply: { kind: "refused", code: "FORBIDDEN" } as const, watch: false, reload: false },
    {
      reply: { kind: "unreadable", code: "INVALID_RESPONSE" } as const,
      watch: false,
      reload: false,
    },
  ])("$reply.kind $reply.code: watch $watch, reload $reload", (c) => {
    const { state: s, effects } = submitStep(state(), answered(c.reply));
    expect(effects[0]).toEqual({ kind: "watchSubmit", watch: c.watch });
    expect(effects.some((e) => e.kind === "reloadClosed")).toBe(c.reload);
    expect(effects.at(-1)).toEqual({ kind: "done", receipt: true });
    expect(s.receipt).toBeNull();
  });
});
