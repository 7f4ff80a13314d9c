import { autoMark, reviewKeyOf } from "./marking";
import type { Answer, QuestionBody } from "./types";

const options = [..."abcde"].map((id) => ({ id, text: `Option ${id}` }));
const single: QuestionBody = {
  type: "single_choice",
  options: options.slice(0, 4),
  correctOptionId: "b",
};
const multi: QuestionBody = {
  type: "multi_select",
  options,
  requiredSelections: 2,
  correctOptionIds: ["a", "d"],
};
const blank: QuestionBody = { type: "fill_blank", acceptedAnswers: ["WHERE"] };
const entries = (p: string) => ["1", "2"].map((id) => ({ id, text: `${p}${id}` }));
const pair = (leftId: string, rightId: string) => ({
  id: `p${leftId}`,
  description: "",
  marks: 1,
  leftId,
  rightId,
  chapterKey: "c1",
  outcomeKeys: [],
});
const match: QuestionBody = {
  type: "matching_set",
  left: entries("L"),
  right: entries("R"),
  pairs: [pair("1", "2"), pair("2", "1")],
};

const opts = (...optionIds: string[]): Answer => ({ kind: "options", optionIds });
const text = (t: string): Answer => ({ kind: "text", text: t });

describe("automatic marking", () => {
  it.each<
    [string, QuestionBody, Answer, number, { correct: boolean | null; awarded: number | null }]
  >([
    ["a right single choice", single, opts("b"), 1, { correct: true, awarded: 1 }],
    ["a wrong single choice", single, opts("a"), 1, { correct: false, awarded: 0 }],
    ["both right options", multi, opts("a", "d"), 2, { correct: true, awarded: 2 }],
    ["one right option of two", multi, opts("d"), 2, { correct: false, awarded: 1 }],
    ["a right and a wrong option", multi, opts("a", "b"), 2, { correct: false, awarded: 0 }],
    [
      "true for a false statement",
      { type: "true_false", value: false },
      { kind: "boolean", value: true },
      1,
      { correct: false, awarded: 0 },
    ],
    [
      "a blank in another case with spaces",
      blank,
      text("  where "),
      1,
      { correct: true, awarded: 1 },
    ],
    ["a blank of spaces", blank, text("   "), 1, { correct: false, awarded: 0 }],
    [
      "half the pairs",
      match,
      {
        kind: "pairs",
        pairs: [
          { leftId: "1", rightId: "2" },
          { leftId: "2", rightId: "2" },
        ],
      },
      4,
      { correct: false, awarded: 2 },
    ],
    ["no answer", single, null, 1, { correct: false, awarded: 0 }],
    [
      "a written answer",
      { type: "short_answer", modelAnswer: "x" },
      text("y"),
      3,
      { correct: null, awarded: null },
    ],
  ])("%s", (_case, body, answer, marks, expected) => {
    expect(autoMark(body, answer, marks)).toEqual(expected);
  });

  it("shows keys without options as a model answer", () => {
    expect(reviewKeyOf(match, "Because.")).toEqual({
      explanation: "Because.",
      correctOptionIds: null,
      correctValue: null,
      modelAnswer: "L1 → R2\nL2 → R1",
    });
    expect(reviewKeyOf(single, "").correctOptionIds).toEqual(["b"]);
    expect(reviewKeyOf({ type: "true_false", value: false }, "").correctValue).toBe(false);
  });
});
