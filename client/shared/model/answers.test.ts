import { answersEqual, isValidAnswer, toggleOption, setMatch } from "./answers";
import { checkMarkedSet, countedFlags } from "./choiceGroups";
import type { Answer, ChoiceGroup, QuestionBody } from "./types";

const opts = (...ids: string[]): Answer => ({ kind: "options", optionIds: ids });
const text = (t: string): Answer => ({ kind: "text", text: t });
const pairs = (...p: [string, string][]): Answer => ({
  kind: "pairs",
  pairs: p.map(([leftId, rightId]) => ({ leftId, rightId })),
});

describe("answers equal", () => {
  it.each<[string, Answer, Answer, boolean]>([
    ["null equals null", null, null, true],
    ["null differs from an answer", null, text(""), false],
    ["options ignore selection order", opts("b", "a"), opts("a", "b"), true],
    ["options differ by an id", opts("a", "b"), opts("a", "c"), false],
    ["options differ in length", opts("a"), opts("a", "b"), false],
    ["text is not trimmed", text("abc"), text("abc "), false],
    ["text is case sensitive", text("Abc"), text("abc"), false],
    [
      "booleans compare values",
      { kind: "boolean", value: true },
      { kind: "boolean", value: false },
      false,
    ],
    ["pairs ignore order", pairs(["2", "1"], ["1", "3"]), pairs(["1", "3"], ["2", "1"]), true],
    ["pairs differ by a right id", pairs(["1", "3"]), pairs(["1", "4"]), false],
    ["different kinds differ", text("true"), { kind: "boolean", value: true }, false],
  ])("%s", (_name, a, b, equal) => {
    expect(answersEqual(a, b)).toBe(equal);
    expect(answersEqual(b, a)).toBe(equal);
  });
});

describe("answer editing and validity", () => {
  const multi: QuestionBody = {
    type: "multi_select",
    options: "abcde".split("").map((id) => ({ id, text: id })),
    requiredSelections: 2,
  };
  it.each<[string, Answer, boolean]>([
    ["two known ids", opts("a", "c"), true],
    ["three ids over the limit", opts("a", "b", "c"), false],
    ["a repeated id", opts("a", "a"), false],
    ["an unknown id", opts("z"), false],
    ["an empty list", opts(), false],
    ["the wrong kind", text("a"), false],
    ["no answer", null, true],
  ])("multi-select with %s is valid: %s", (_name, answer, valid) => {
    expect(isValidAnswer(multi, answer)).toBe(valid);
  });

  it("toggles multi-select ids sorted and replaces single choice", () => {
    expect(toggleOption(opts("c"), "multi_select", "a")).toEqual(opts("a", "c"));
    expect(toggleOption(opts("a", "c"), "multi_select", "a")).toEqual(opts("c"));
    expect(toggleOption(opts("c"), "single_choice", "a")).toEqual(opts("a"));
  });

  it("keeps one pair per left id and clears to null", () => {
    expect(setMatch(pairs(["2", "1"]), "1", "4")).toEqual(pairs(["1", "4"], ["2", "1"]));
    expect(setMatch(pairs(["2", "1"]), "2", "")).toBeNull();
  });
});

describe("choice groups", () => {
  const groups: ChoiceGroup[] = [{ sectionId: "B", poolId: "B1", counted: 1, itemIndexes: [5, 6] }];
  const answered =
    (...idx: number[]) =>
    (i: number) =>
      idx.includes(i);

  it.each<[string, number[], number[], boolean[]]>([
    ["nothing marked, both answered: the first counts", [5, 6], [], [true, false]],
    ["second marked: only it counts", [5, 6], [6], [false, true]],
    ["nothing answered: the first counts", [], [], [true, false]],
    ["only the second answered: it counts", [6], [], [false, true]],
    ["first marked but unanswered: the mark wins", [6], [5], [true, false]],
  ])("%s", (_name, answeredIdx, marked, expected) => {
    const flags = countedFlags(groups, 8, answered(...answeredIdx), marked);
    expect([flags[5], flags[6]]).toEqual(expected);
    expect(flags.filter((_, i) => i !== 5 && i !== 6).every(Boolean)).toBe(true);
  });

  it.each<[number[], string | null]>([
    [[5], null],
    [[5, 6], "too_many"],
    [[2], "not_in_group"],
    [[], null],
  ])("marked set %j checks as %s", (marked, problem) => {
    expect(checkMarkedSet(groups, marked)).toBe(problem);
  });
});
