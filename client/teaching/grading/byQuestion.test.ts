import type { GradingItem, GradingQueue, GradingRow } from "../../core/service/catalogue/teacher";
import { answersFor, fnv1a, markedCount, questionChoices } from "./byQuestion";

function item(index: number, over: Partial<GradingItem> = {}): GradingItem {
  return {
    index,
    chapterKey: "xi-c1",
    responseType: "short_answer",
    counted: true,
    status: "pending",
    awarded: null,
    max: 3,
    response: "text",
    criteria: [],
    feedback: null,
    stem: "Explain.",
    modelAnswer: null,
    ...over,
  };
}

function row(attemptId: string | null, over: Partial<GradingRow> = {}): GradingRow {
  return {
    membershipId: `m_${attemptId}`,
    displayName: attemptId ?? "nobody",
    standing: "enrolled",
    released: false,
    correction: null,
    correctedItems: [],
    status: "pending",
    attemptId,
    generation: 1,
    awarded: 0,
    assessedMax: 0,
    pendingMax: 3,
    items: [item(0, { status: "auto", max: 1 }), item(1), item(2, { max: 4 })],
    ...over,
  };
}

const queue = (rows: GradingRow[]): GradingQueue => ({ assignmentId: "a", releasedAt: null, rows });

describe("marking by question", () => {
  it.each([
    ["att_1:2", 3819299444],
    ["att_2:2", 2739133841],
    ["att_3:2", 751474962],
    ["क:1", 250516317],
  ])("hashes %j to %d", (text, hash) => {
    expect(fnv1a(text)).toBe(hash);
  });

  it("orders the answers by the hash of attempt and question, the same after any reload", () => {
    const rows = [row("att_1"), row("att_2"), row("att_3")];
    const order = answersFor(queue(rows), 2).map((a) => a.row.attemptId);
    expect(order).toEqual(["att_3", "att_2", "att_1"]);
    expect(answersFor(queue([...rows].reverse()), 2).map((a) => a.row.attemptId)).toEqual(order);
  });

  it("leaves out rows without a grade run, still written, on paper, and uncounted answers", () => {
    const q = queue([
      row("att_1", {
        items: [item(0, { status: "auto" }), item(1, { status: "teacher" }), item(2)],
      }),
      row("att_2", { generation: null }),
      row("att_3", { status: "in_progress", generation: null, items: [] }),
      row(null, { status: "offline", generation: null }),
      row("att_5", { items: [item(0, { status: "auto" }), item(1, { counted: false }), item(3)] }),
    ]);
    expect(questionChoices(q)).toEqual([
      { index: 1, max: 3 },
      { index: 2, max: 3 },
      { index: 3, max: 3 },
    ]);
    const first = answersFor(q, 1);
    expect(first.map((a) => a.row.attemptId)).toEqual(["att_1"]);
    expect(markedCount(first)).toBe(1);
    expect(answersFor(q, 0)).toEqual([]);
  });
});
