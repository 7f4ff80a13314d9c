import * as Q from "../sync/queue";
import type { AnswerQueue } from "../sync/queue";
import type { Answer } from "../../shared/model/types";
import type { AttemptRecord, AttemptView } from "../../core/service";
import type { SaveEffect, SaveEvent, SaveReply, SaveState } from "./saveStep";
import { newRun, saveStep } from "./saveStep";

const yes: Answer = { kind: "boolean", value: true };
const no: Answer = { kind: "boolean", value: false };
const firstSent = { answers: [], marks: [] };

function view(classTest: boolean): AttemptView {
  const attempt = {
    id: "att_1",
    purpose: classTest ? "assignment" : "practice",
    state: "in_progress",
    startedAt: "2026-01-01T09:00:00Z",
    expiresAt: null,
    closedAt: null,
    revision: 4,
    writerEpoch: 7,
    items: [{}, {}, {}, {}],
    answers: [null, null, null, null],
    choiceGroups: [],
    countMarked: [3],
  } as unknown as AttemptRecord;
  return { attempt, questions: [], serverTime: "2026-01-01T09:00:00Z" };
}

interface Setup {
  answers?: [number, Answer][];
  marks?: [number, boolean][];
  classTest?: boolean;
  fenced?: boolean;
}

function idle({ answers = [], marks = [], classTest = false, fenced = true }: Setup): SaveState {
  let queue: AnswerQueue = Q.newQueue(4);
  for (const [i, a] of answers) queue = Q.stageAnswer(queue, i, a);
  for (const [i, c] of marks) queue = Q.stageMark(queue, i, c);
  return {
    queue,
    view: view(classTest),
    failures: 2,
    retryAt: 9000,
    earlierSavesFenced: fenced,
    generation: 1,
    classTest,
    canSave: true,
    run: newRun(),
  };
}

// Runs events through the step the way the cycle does, returning the last state and effects.
function drive(state: SaveState, events: SaveEvent[]) {
  let effects: SaveEffect[] = [];
  for (const e of events) ({ state, effects } = saveStep(state, e));
  return { state, effects };
}

const ready: SaveEvent = { kind: "ready" };
const written: SaveEvent = { kind: "copyWritten", written: true };
const answered = (reply: SaveReply): SaveEvent => ({ kind: "saveAnswered", reply, firstSent });
const refused = (code: string) => answered({ kind: "refused", code });
const kinds = (effects: SaveEffect[]) => effects.map((e) => e.kind);

describe("taking a batch", () => {
  it("takes the queued answers and marks, shows them out and writes the copy first", () => {
    const { state, effects } = drive(idle({ answers: [[1, yes]], marks: [[2, true]] }), [ready]);
    expect(state.queue.inFlight).toEqual([{ itemIndex: 1, answer: yes }]);
    expect(state.queue.inFlightMarks).toEqual([{ itemIndex: 2, counted: true }]);
    expect(effects).toEqual([{ kind: "notify" }, { kind: "persistCopy", report: true }]);
  });

  it.each([
    ["nothing queued and earlier saves shut out", idle({}), ["stop"]],
    ["the session may not save", { ...idle({ answers: [[1, yes]] }), canSave: false }, ["stop"]],
    [
      "nothing queued but an earlier save may land",
      idle({ fenced: false }),
      ["notify", "persistCopy"],
    ],
  ])("%s", (_, state, expected) => {
    expect(kinds(saveStep(state, ready).effects)).toEqual(expected);
  });
});

describe("after the copy is written", () => {
  it.each([
    // [case, setup, written, sends]
    ["practice, copy written", { answers: [[1, yes]] }, true, true],
    ["practice, copy not written", { answers: [[1, yes]] }, false, false],
    ["practice, copy not written, marks only", { marks: [[2, true]] }, false, false],
    ["practice, copy not written, empty batch", { fenced: false }, false, true],
    ["class test, copy not written", { answers: [[1, yes]], classTest: true }, false, true],
  ] as [string, Setup, boolean, boolean][])("%s", (_, setup, copy, sends) => {
    const { state, effects } = drive(idle(setup), [ready, { kind: "copyWritten", written: copy }]);
    if (sends) {
      expect(kinds(effects)).toEqual(["sendBatch"]);
      return;
    }
    expect(kinds(effects)).toEqual(["countFailure", "notify", "stop"]);
    expect(state.queue.failure).toBe("unknown");
    expect(Q.batchOut(state.queue)).toBe(false);
    expect(state.queue.pending.size + state.queue.marks.size).toBe(1);
  });

  it("sends under the queue's revision, with the epoch only in a class test", () => {
    const setup: Setup = { answers: [[1, yes]], marks: [[2, true]] };
    const practice = drive(idle(setup), [ready, written]).effects[0];
    const classTest = drive(idle({ ...setup, classTest: true }), [ready, written]).effects[0];
    expect(practice).toMatchObject({
      request: {
        expectedRevision: 4,
        responses: [{ itemIndex: 1, answer: yes }],
        selections: [{ itemIndex: 2, counted: true }],
      },
    });
    expect(practice?.kind === "sendBatch" && "writerEpoch" in practice.request).toBe(false);
    expect(classTest).toMatchObject({ request: { expectedRevision: 4, writerEpoch: 7 } });
  });
});

describe("the service's answer", () => {
  it("an accepted save moves the revision on, shows the answers saved and goes on", () => {
    const start = idle({ answers: [[1, yes]], marks: [[3, false]] });
    const { state, effects } = drive(start, [
      ready,
      written,
      answered({ kind: "saved", revision: 5, acceptedAt: "2026-01-01T09:01:00Z" }),
    ]);
    expect(state.queue).toMatchObject({ revision: 5, inFlight: null, failure: null });
    expect(state.view.attempt).toMatchObject({ revision: 5, countMarked: [] });
    expect(state.view.attempt.answers[1]).toEqual(yes);
    expect(state).toMatchObject({ failures: 0, retryAt: 0, earlierSavesFenced: true });
    expect(kinds(effects)).toEqual(["sentAccepted", "persistCopy", "notify", "next"]);
  });

  it.each([
    // [case, setup, reply, failure, last effects, forgets]
    ["no reply", { answers: [[1, yes]] }, { kind: "noReply" }, "offline", ["countFailure"], false],
    [
      "an acknowledgement that cannot be read",
      { answers: [[1, yes]] },
      { kind: "unreadable", code: "INTERNAL_ERROR" },
      "unknown",
      ["countFailure"],
      false,
    ],
    [
      "lease taken over",
      { answers: [[1, yes]], classTest: true },
      { kind: "refused", code: "WRITER_SUPERSEDED" },
      "lease_lost",
      ["refreshLeaseHolder"],
      true,
    ],
    [
      "attempt closed",
      { answers: [[1, yes]] },
      { kind: "refused", code: "DEADLINE_PASSED" },
      "attempt_closed",
      ["reloadClosed"],
      true,
    ],
    [
      "marks only, refused as invalid: kept, unknown",
      { marks: [[2, true]] },
      { kind: "refused", code: "ANSWER_INVALID" },
      "unknown",
      ["countFailure"],
      true,
    ],
  ] as [string, Setup, SaveReply, string, string[], boolean][])(
    "%s",
    (_, setup, reply, failure, last, forgets) => {
      const { state, effects } = drive(idle(setup), [ready, written, answered(reply)]);
      expect(state.queue.failure).toBe(failure);
      expect(Q.batchOut(state.queue)).toBe(false);
      expect(state.queue.pending.size + state.queue.marks.size).toBe(1);
      expect(kinds(effects)).toEqual([
        ...(forgets ? ["forgetSent"] : []),
        ...last,
        "notify",
        "stop",
      ]);
    },
  );

  it("a refused single answer is set aside with the service's code and the loop goes on", () => {
    const { state, effects } = drive(idle({ answers: [[1, yes]] }), [
      ready,
      written,
      refused("VALIDATION_FAILED"),
    ]);
    expect([...state.queue.rejected.keys()]).toEqual([1]);
    expect(state.queue.failure).toBeNull();
    expect(effects).toEqual([
      { kind: "forgetSent", sent: firstSent },
      { kind: "recordRefusal", itemIndex: 1, code: "VALIDATION_FAILED" },
      { kind: "persistCopy", report: false },
      { kind: "notify" },
      { kind: "next" },
    ]);
  });

  it("a refused batch of several answers sends them again one at a time", () => {
    const { state, effects } = drive(
      idle({
        answers: [
          [1, yes],
          [2, no],
        ],
      }),
      [ready, written, refused("ANSWER_INVALID"), ready],
    );
    expect(effects.find((e) => e.kind === "recordRefusal")).toBeUndefined();
    expect(state.queue.inFlight).toEqual([{ itemIndex: 1, answer: yes }]);
  });

  it("a refused count mark puts the marks back and re-reads", () => {
    const { state, effects } = drive(idle({ answers: [[1, yes]], marks: [[2, true]] }), [
      ready,
      written,
      refused("COUNTED_SELECTION_INVALID"),
    ]);
    expect(state.queue.marks).toEqual(new Map([[2, true]]));
    expect(state.queue.pending).toEqual(new Map([[1, yes]]));
    expect(kinds(effects)).toEqual(["forgetSent", "reread"]);
    expect(state.run.rereading).toBe("selection");
  });

  it("a revision conflict re-reads and keeps what the batch was first to send", () => {
    const { state, effects } = drive(idle({ answers: [[1, yes]] }), [
      ready,
      written,
      refused("REVISION_CONFLICT"),
    ]);
    expect(effects).toEqual([{ kind: "reread" }]);
    expect(state.run.rereading).toBe("revision");
  });

  it("a batch whose session moved on while it was out goes back to the queue", () => {
    const out = drive(idle({ answers: [[1, yes]] }), [ready, written]).state;
    const moved = { ...out, generation: 2, queue: { ...out.queue, failure: "offline" as const } };
    for (const e of [written, refused("ANSWER_INVALID")]) {
      const { state, effects } = saveStep(moved, e);
      expect(state.queue.pending).toEqual(new Map([[1, yes]]));
      expect(state.queue.failure).toBe("offline");
      expect(state.queue.rejected.size).toBe(0);
      expect(kinds(effects).slice(-3)).toEqual(["runAgain", "notify", "stop"]);
    }
  });
});

// The attempt as a re-read finds it.
function read(revision: number, changes: Partial<AttemptRecord> = {}): AttemptView {
  const base = view(false);
  return { ...base, attempt: { ...base.attempt, revision, ...changes } };
}
const answeredRead = (r: AttemptView | null): SaveEvent => ({ kind: "rereadAnswered", read: r });
const taken = (conflicts: boolean): SaveEvent => ({ kind: "readTaken", conflicts });

describe("re-reads", () => {
  const both: Setup = { answers: [[1, yes]], marks: [[2, true]] };
  const refusedFor = { selection: "COUNTED_SELECTION_INVALID", revision: "REVISION_CONFLICT" };
  const round = (scope: "selection" | "revision", revision: number) => [
    ready,
    written,
    refused(refusedFor[scope]),
    answeredRead(read(revision)),
    taken(false),
  ];

  it("at most three in a run, shared by both conflicts", () => {
    const { state, effects } = drive(idle(both), [
      ...round("revision", 5),
      ...round("selection", 6),
      ...round("revision", 7),
      ready,
      written,
      refused("COUNTED_SELECTION_INVALID"),
    ]);
    expect(state.queue.failure).toBe("unknown");
    expect(kinds(effects)).toEqual(["forgetSent", "persistCopy", "countFailure", "notify", "stop"]);
    const revision = drive(idle(both), [
      ...round("revision", 5),
      ...round("revision", 6),
      ...round("revision", 7),
      ready,
      written,
      refused("REVISION_CONFLICT"),
    ]);
    expect(revision.state.queue.failure).toBe("revision_conflict");
    expect(kinds(revision.effects)).toEqual(["countFailure", "notify", "stop"]);
  });

  it("an accepted save starts the count again", () => {
    const saved = answered({ kind: "saved", revision: 8, acceptedAt: "" });
    const { state, effects } = drive(idle(both), [
      ...round("revision", 5),
      ...round("revision", 6),
      ...round("revision", 7),
      ready,
      written,
      saved,
    ]);
    expect(state.run.rereads).toBe(0);
    expect(kinds(effects).at(-1)).toBe("next");
  });

  it("a revision conflict with nothing in the way sends the batch again under the read revision", () => {
    const { state, effects } = drive(idle(both), [...round("revision", 9), ready, written]);
    expect(effects[0]).toMatchObject({
      kind: "sendBatch",
      request: { expectedRevision: 9, responses: [{ itemIndex: 1, answer: yes }] },
    });
    expect(state.queue.failure).toBeNull();
  });

  it("a refused count mark with nothing in the way drops the marks the read now shows", () => {
    const { state, effects } = drive(idle(both), [
      ready,
      written,
      refused("COUNTED_SELECTION_INVALID"),
      answeredRead(read(9)),
    ]);
    expect(effects).toEqual([{ kind: "takeRead", read: read(9), withMarks: false }]);
    const after = saveStep(state, taken(false));
    expect(after.state.queue).toMatchObject({ revision: 9, failure: null, marks: new Map() });
    expect(after.effects).toEqual([
      { kind: "adoptView", writerEpoch: 7 },
      { kind: "persistCopy", report: false },
      { kind: "notify" },
      { kind: "next" },
    ]);
  });

  it.each([
    // [scope, read, conflicts, failure, effects after the read is taken]
    // The conflict itself stops the sends; the queue waits under the read revision.
    ["revision", read(9), true, null, ["persistCopy", "notify", "stop"]],
    ["selection", read(9), true, null, ["persistCopy", "notify", "stop"]],
    [
      "revision",
      read(9, { state: "submitted" }),
      false,
      "attempt_closed",
      ["reloadClosed", "notify", "stop"],
    ],
  ] as const)(
    "a %s re-read showing a conflict or a closed attempt stops",
    (scope, r, conflicts, failure, expected) => {
      const { state, effects } = drive(idle(both), [
        ready,
        written,
        refused(refusedFor[scope]),
        answeredRead(r),
        taken(conflicts),
      ]);
      expect(state.queue.failure).toBe(failure);
      expect(Q.batchOut(state.queue)).toBe(false);
      expect(kinds(effects)).toEqual(expected);
    },
  );

  it("a refused count mark on a closed attempt reloads it without taking the read", () => {
    const { effects } = drive(idle(both), [
      ready,
      written,
      refused("COUNTED_SELECTION_INVALID"),
      answeredRead(read(9, { state: "expired" })),
    ]);
    expect(kinds(effects)).toEqual(["reloadClosed", "notify", "stop"]);
  });

  it.each([
    // [scope, class test, lease lost]; practice holds no lease, whatever epoch it reads
    ["selection", true, true],
    ["revision", true, true],
    ["selection", false, false],
    ["revision", false, false],
  ] as const)(
    "a %s re-read under another epoch, class test %s: lease lost %s",
    (scope, classTest, lost) => {
      const { state, effects } = drive(idle({ ...both, classTest }), [
        ready,
        written,
        refused(refusedFor[scope]),
        answeredRead(read(9, { writerEpoch: 8 })),
        taken(false),
      ]);
      expect(state.queue.failure).toBe(lost ? "lease_lost" : null);
      expect(kinds(effects).includes("dropGrant")).toBe(lost);
      expect(kinds(effects).at(-1)).toBe(lost ? "stop" : "next");
    },
  );

  it.each([
    ["selection", "unknown", ["persistCopy", "countFailure", "notify", "stop"]],
    ["revision", "revision_conflict", ["countFailure", "notify", "stop"]],
  ] as const)("a %s re-read that fails stops the run as %s", (scope, failure, expected) => {
    const { state, effects } = drive(idle(both), [
      ready,
      written,
      refused(refusedFor[scope]),
      answeredRead(null),
    ]);
    expect(state.queue.failure).toBe(failure);
    expect(kinds(effects)).toEqual(expected);
  });
});
