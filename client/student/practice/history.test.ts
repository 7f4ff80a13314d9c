import type { AttemptRecord } from "../../core/service/catalogue/records";
import { answeredOf, mergePage } from "./history";

const attempt = (id: string, closedAt = "2026-07-01T10:00:00.000Z"): AttemptRecord => ({
  id,
  purpose: "practice",
  state: "submitted",
  startedAt: "2026-07-01T09:00:00.000Z",
  expiresAt: null,
  closedAt,
  revision: 1,
  writerEpoch: 0,
  items: [],
  answers: [],
  choiceGroups: [],
  countMarked: [],
});

describe("past practice pages", () => {
  it("replaces a repeated attempt in place and appends the new ones", () => {
    const first = [attempt("a"), attempt("b"), attempt("c")];
    const again = attempt("c", "2026-07-02T10:00:00.000Z");
    const merged = mergePage(first, [again, attempt("d")]);
    expect(merged.map((a) => a.id)).toEqual(["a", "b", "c", "d"]);
    expect(merged[2]).toBe(again);
  });

  it("counts a text of spaces as no answer", () => {
    const record = {
      items: [{}, {}, {}] as AttemptRecord["items"],
      answers: [{ kind: "text", text: "  \n" }, { kind: "boolean", value: false }, null],
    } as Pick<AttemptRecord, "items" | "answers">;
    expect(answeredOf(record)).toEqual({ answered: 1, total: 3 });
  });
});
