import * as Q from "../sync/queue";
import type { ConflictSet } from "../sync/conflicts";
import type { Answer, Question } from "../../shared/model/types";
import type { AttemptRecord } from "../../core/service";
import { attemptView } from "./testing/attemptView";
import type { Held } from "./held";
import { closedWith, discardDrafts, heldFrom, holdDrafts, withConflicts } from "./held";
import { realigned } from "./realign";
import { committed, counted, staged } from "./staging";
import { resolved } from "./conflictSteps";

const text = (t: string): Answer => ({ kind: "text", text: t });
const yes: Answer = { kind: "boolean", value: true };

function view(ids: string[], answers: Answer[] = [], extra: Partial<AttemptRecord> = {}) {
  const v = attemptView(ids.length, answers, {
    items: ids.map((id) => ({ questionId: id, versionId: `${id}v1` })),
    choiceGroups: [{ sectionId: "s", poolId: null, itemIndexes: [2, 3], counted: 1 }],
    ...extra,
  } as Partial<AttemptRecord>);
  return { ...v, questions: ids.map((id) => ({ id }) as unknown as Question) };
}

const paper = ["q0", "q1", "q2", "q3"];
const fresh = (answers: Answer[] = []) => heldFrom(view(paper, answers));
const conflictOn = (h: Held, itemIndex: number, serverAnswer: Answer = yes): Held => ({
  ...h,
  conflicts: { answers: [{ itemIndex, deviceAnswer: text("mine"), serverAnswer }], selections: [] },
});
const pending = (h: Held) => Object.fromEntries(h.queue.pending);

describe("a keystroke and its commit", () => {
  it.each([
    {
      case: "a keystroke is staged, remembering the answer given before it",
      step: (h: Held) => staged({ ...h, refusalCodes: new Map([[1, "TOO_LONG"]]) }, 1, text("ab")),
      expect: { shown: text("ab"), typing: [[1, null]], queued: { 1: text("ab") }, drafts: [] },
    },
    {
      case: "a keystroke on a question in conflict stays a draft, unsent",
      step: (h: Held) => staged(conflictOn(h, 1), 1, text("ab")),
      expect: { shown: text("ab"), typing: [], queued: {}, drafts: [[1, text("ab")]] },
    },
    {
      case: "a commit of typed text queues it and ends the typing",
      step: (h: Held) => committed(staged(h, 1, text("a")), 1, text("ab")).held,
      expect: { shown: text("ab"), typing: [], queued: { 1: text("ab") }, drafts: [] },
    },
    {
      case: "a commit of what the service holds, with nothing queued, changes nothing",
      step: (h: Held) => committed(h, 1, yes).held,
      start: [null, yes],
      expect: { shown: yes, typing: [], queued: {}, drafts: [] },
    },
  ])("$case", ({ step, start, expect: want }) => {
    const h = step(fresh(start));
    expect(h.answers[1]).toEqual(want.shown);
    expect([...h.typing]).toEqual(want.typing);
    expect(pending(h)).toEqual(want.queued);
    expect([...h.heldDrafts]).toEqual(want.drafts);
    expect(h.refusalCodes.has(1)).toBe(false);
  });

  it("tells what a commit came to", () => {
    expect(committed(fresh([null, yes]), 1, yes).outcome).toBe("unchanged");
    expect(committed(fresh(), 1, yes).outcome).toBe("staged");
    expect(committed(conflictOn(fresh(), 1), 1, yes).outcome).toBe("draft");
  });

  it("refuses a count mark the group does not allow, and stages one it does", () => {
    const one = counted(fresh(), 2, true);
    expect("held" in one && [...one.held.marked]).toEqual([2]);
    expect("held" in one && Object.fromEntries(one.held.queue.marks)).toEqual({ 2: true });
    if (!("held" in one)) return;
    expect(counted(one.held, 3, true)).toEqual({ problem: "too_many" });
  });

  it("leaves the value it was given as it was", () => {
    const before = staged(fresh(), 1, text("a"));
    const snapshot = structuredClone({ ...before, marked: [...before.marked] });
    staged(before, 1, text("ab"));
    committed(before, 1, text("ab"));
    holdDrafts(before);
    expect({ ...before, marked: [...before.marked] }).toEqual(snapshot);
  });
});

describe("drafts when the lease or the choice changes", () => {
  it("holds each draft on screen and sends the answer given before it instead", () => {
    const given = committed(fresh([null, yes]), 2, text("x")).held;
    const typed = staged(staged(given, 1, text("a")), 2, text("b"));
    const h = holdDrafts(typed)!;
    expect([...h.typing]).toEqual([]);
    expect([...h.heldDrafts]).toEqual([
      [1, text("a")],
      [2, text("b")],
    ]);
    // Item 1's answer given before was the service's own: nothing to send for it.
    expect(pending(h)).toEqual({ 2: text("x") });
    expect(h.answers.slice(1, 3)).toEqual([text("a"), text("b")]);
    expect(holdDrafts(fresh())).toBeNull();
  });

  it("drops a draft out in a batch, so a failed batch does not put it back", () => {
    const out = Q.takeBatch(staged(fresh(), 1, text("a")).queue)!.queue;
    const h = holdDrafts({ ...staged(fresh(), 1, text("a")), queue: out })!;
    expect(h.queue.inFlight).toEqual([]);
  });

  it("discards drafts at a takeover, going back to what was given", () => {
    const h = discardDrafts({ ...staged(fresh(), 1, text("a")), heldDrafts: new Map([[3, yes]]) });
    expect([...h.typing]).toEqual([]);
    expect([...h.heldDrafts]).toEqual([]);
    expect(pending(h)).toEqual({});
    expect(h.answers[1]).toBeNull();
  });

  it("holds a draft the service changed meanwhile when conflicts are found", () => {
    const typed = staged(fresh(), 1, text("a"));
    const server = view(paper, [null, yes], { revision: 5 }).attempt;
    const h = withConflicts(typed, {
      server,
      baseAnswers: typed.view.attempt.answers,
      baseMarked: [],
      scope: null,
    });
    expect(h.conflicts?.answers).toEqual([{ itemIndex: 1, deviceAnswer: null, serverAnswer: yes }]);
    expect([...h.heldDrafts]).toEqual([[1, text("a")]]);
    expect([...h.typing]).toEqual([]);
  });
});

describe("the student's choice in a conflict", () => {
  const open = (): Held => {
    let h = Q.stageAnswer(fresh().queue, 1, text("mine"));
    h = Q.fail(Q.takeBatch(h)!.queue, "rejected");
    const base = { ...fresh(), queue: h };
    return conflictOn({ ...base, heldDrafts: new Map([[1, text("draft")]]) }, 1);
  };

  it.each([
    { choice: "server" as const, queued: {}, shown: yes },
    { choice: "device" as const, queued: { 1: text("mine") }, shown: text("mine") },
  ])("$choice: conflicts end, drafts go, and the queue follows the revision", (c) => {
    const start = open();
    const view5 = view(paper, [null, yes], { revision: 5 });
    const h = resolved({ ...start, view: view5 }, start.conflicts as ConflictSet, c.choice);
    expect(h.conflicts).toBeNull();
    expect([...h.heldDrafts]).toEqual([]);
    expect(pending(h)).toEqual(c.queued);
    expect(h.queue.rejected.size).toBe(0);
    expect(h.queue.revision).toBe(5);
    expect(h.answers[1]).toEqual(c.shown);
  });
});

describe("a paper that moved", () => {
  it("moves answers, drafts and codes with their questions, and keeps gone answers once", () => {
    let h = staged(staged(fresh([text("zero")]), 1, text("one")), 3, text("three"));
    h = { ...h, refusalCodes: new Map([[3, "TOO_LONG"]]), heldDrafts: new Map([[0, text("d")]]) };
    // q0 removed, q3 moved to the front.
    const next = view(["q3", "q1", "q2"]);
    const moved = realigned(h, next)!;
    expect(moved.map).toEqual([null, 1, 2, 0]);
    expect(pending(moved.held)).toEqual({ 0: text("three"), 1: text("one") });
    expect([...moved.held.typing.keys()].sort()).toEqual([0, 1]);
    expect([...moved.held.refusalCodes]).toEqual([[0, "TOO_LONG"]]);
    expect(moved.held.notKept).toEqual([
      { itemIndex: null, question: { id: "q0" }, answer: text("d") },
    ]);
    expect(moved.held.view.attempt.items).toEqual(next.attempt.items);
    expect(moved.held.view.attempt.writerEpoch).toBe(7);
    // The same loss seen again is not shown twice.
    const again = realigned({ ...h, notKept: moved.held.notKept }, next)!;
    expect(again.held.notKept).toHaveLength(1);
  });

  it("is null when the paper is the same", () => {
    expect(realigned(fresh(), view(paper, [yes]))).toBeNull();
  });
});

it("shows what the service kept once the attempt is read closed", () => {
  const h = conflictOn({ ...staged(fresh(), 1, text("a")), heldDrafts: new Map([[2, yes]]) }, 1);
  const closed = view(paper, [yes], { state: "submitted" } as Partial<AttemptRecord>);
  const after = closedWith(h, closed);
  expect(after.answers).toEqual([yes, null, null, null]);
  expect(after.conflicts).toBeNull();
  expect([...after.heldDrafts]).toEqual([]);
  expect(after.view).toBe(closed);
});
