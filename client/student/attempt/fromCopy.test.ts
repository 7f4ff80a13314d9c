import type { AttemptRecord, AttemptView } from "../../core/service";
import type { Answer } from "../../shared/model/types";
import type { DeviceCopy } from "../sync/deviceCopy";
import { fromCopy } from "./fromCopy";
import { heldFrom } from "./held";

const text = (t: string): Answer => ({ kind: "text", text: t });
const noSends = { answers: new Map(), marks: new Map() };

// The service holds "old" at 0 and "theirs" at 1; items 2 and 3 are a choose-one group.
function view(extra: Partial<AttemptRecord> = {}): AttemptView {
  const attempt = {
    id: "att_1",
    purpose: "assignment",
    state: "in_progress",
    revision: 6,
    writerEpoch: 3,
    items: [{}, {}, {}, {}],
    answers: [text("old"), text("theirs"), null, null],
    choiceGroups: [{ sectionId: "s", poolId: null, counted: 1, itemIndexes: [2, 3] }],
    countMarked: [2],
    ...extra,
  } as unknown as AttemptRecord;
  return { attempt, questions: [], serverTime: "2026-01-01T09:00:00Z" };
}

const classTest = { classTest: true, writerGranted: true, own: noSends };
const run = (copy: Partial<DeviceCopy>, ctx = classTest, v = view()) =>
  fromCopy(heldFrom(v), { answers: [], marks: [], ...copy }, ctx);
const pending = (copy: Partial<DeviceCopy>, ctx = classTest) =>
  Object.fromEntries(run(copy, ctx).held.queue.pending);

it.each([
  {
    case: "an answer the service does not hold yet is sent again",
    copy: { answers: [{ itemIndex: 0, answer: text("new") }] },
    queued: { 0: text("new") },
  },
  {
    case: "an answer the service already holds is not",
    copy: { answers: [{ itemIndex: 0, answer: text("old") }] },
    queued: {},
  },
  {
    case: "unless a send of another value may still land",
    copy: {
      answers: [{ itemIndex: 0, answer: text("old") }],
      unconfirmed: [{ itemIndex: 0, answer: text("stray") }],
    },
    queued: { 0: text("old") },
  },
  {
    case: "a value the service took since, under this device's own lease, was this device's later save",
    copy: {
      writerEpoch: 3,
      fenced: true,
      baseAnswers: [text("old"), text("base"), null, null],
      answers: [{ itemIndex: 1, answer: text("mine") }],
    },
    queued: {},
  },
  {
    case: "without the fence that value may be an earlier run's, so it stays to ask",
    copy: {
      writerEpoch: 3,
      baseRevision: 5,
      baseAnswers: [text("old"), text("base"), null, null],
      answers: [{ itemIndex: 1, answer: text("mine") }],
    },
    queued: { 1: text("mine") },
  },
])("$case", (c) => {
  expect(pending(c.copy)).toEqual(c.queued);
});

it("asks about a value another writer changed since the copy's base", () => {
  const { held } = run({
    baseAnswers: [text("old"), text("base"), null, null],
    answers: [{ itemIndex: 1, answer: text("mine") }],
  });
  expect(held.conflicts?.answers).toEqual([
    { itemIndex: 1, deviceAnswer: text("mine"), serverAnswer: text("theirs") },
  ]);
});

it("brings back drafts of answers it sends, and the answers the paper lost", () => {
  const lost = { itemIndex: null, question: null, answer: text("gone") };
  const { held } = run({
    baseAnswers: [text("old"), text("theirs"), null, null],
    answers: [{ itemIndex: 0, answer: text("new") }],
    typing: [
      { itemIndex: 0, answer: text("old") },
      { itemIndex: 1, answer: text("ignored") },
    ],
    notKept: [lost],
  });
  expect([...held.typing]).toEqual([[0, text("old")]]);
  expect(held.conflicts).toBeNull();
  expect(held.notKept).toEqual([lost]);
  expect(held.answers[0]).toEqual(text("new"));
});

it.each([
  {
    case: "a changed mark outside every group is sent alone",
    marks: [
      { itemIndex: 0, counted: true },
      { itemIndex: 2, counted: true },
      { itemIndex: 3, counted: false },
    ],
    sent: { 0: true },
  },
  {
    case: "a changed mark sends its whole group, marks the service holds too",
    marks: [
      { itemIndex: 2, counted: true },
      { itemIndex: 3, counted: true },
    ],
    sent: { 2: true, 3: true },
  },
  {
    case: "marks the service holds are not sent",
    marks: [{ itemIndex: 2, counted: true }],
    sent: {},
  },
])("$case", (c) => {
  expect(Object.fromEntries(run({ marks: c.marks }).held.queue.marks)).toEqual(c.sent);
});

it("drops the drafts of a lease another device took since, and shows the test read-only", () => {
  const { held, leaseLost } = run(
    {
      writerEpoch: 2,
      baseAnswers: [text("old"), text("theirs"), null, null],
      answers: [{ itemIndex: 0, answer: text("typed") }],
      typing: [{ itemIndex: 0, answer: text("old") }],
    },
    { ...classTest, writerGranted: false },
  );
  expect(leaseLost).toBe(true);
  expect(held.queue.failure).toBe("lease_lost");
  expect([...held.typing]).toEqual([]);
  expect(Object.fromEntries(held.queue.pending)).toEqual({});
  expect(held.view.attempt.writerEpoch).toBe(2);
});

it("keeps the lease of a device that took the test over since its copy", () => {
  const { leaseLost, held } = run({ writerEpoch: 2 }, classTest);
  expect(leaseLost).toBe(false);
  expect(held.view.attempt.writerEpoch).toBe(3);
});
