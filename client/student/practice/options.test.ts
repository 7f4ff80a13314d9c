import type { PracticeOptions } from "../../core/service/catalogue/student";
import { modeRows, nothingToPractise, offeredChapters, offeredTypes } from "./options";

const closed: PracticeOptions = {
  classLevel: 11,
  chapters: [],
  chapterDefault: true,
  fullDefault: false,
  retryMistakesAvailable: false,
  weakChapters: [],
  responseTypes: [],
  examTourCompletedAt: null,
};

describe("practice options", () => {
  it("blocks each mode with its own reason", () => {
    expect(modeRows(closed).map((r) => [r.mode, r.blockedKey])).toEqual([
      ["full", "student.practice.fullNotReady"],
      ["retry_mistakes", "student.practice.retryNotReady"],
      ["weak_topics", "student.practice.weakNotReady"],
    ]);
    const open = {
      ...closed,
      fullDefault: true,
      retryMistakesAvailable: true,
      weakChapters: ["c1"],
    };
    expect(modeRows(open).every((r) => r.blockedKey === null)).toBe(true);
  });

  it("offers only what has questions when the service says how many", () => {
    const options: PracticeOptions = {
      ...closed,
      chapters: ["xi-c1-basics-of-it", "xi-c2-introduction-to-dbms"],
      responseTypes: ["single_choice", "programming"],
      availability: {
        chapters: { "xi-c1-basics-of-it": 4, "xi-c2-introduction-to-dbms": 0 },
        responseTypes: { single_choice: 2 },
      },
    };
    expect(offeredChapters(options)).toEqual(["xi-c1-basics-of-it"]);
    expect(offeredTypes(options)).toEqual(["single_choice"]);
  });

  it.each<[string, Partial<PracticeOptions>, boolean]>([
    ["everything blocked and nothing offered", {}, true],
    ["one chapter offered", { chapters: ["c1"] }, false],
    ["one type offered", { responseTypes: ["true_false"] }, false],
    ["a full paper ready", { fullDefault: true }, false],
    [
      "chapters listed while chapter practice is off",
      { chapters: ["c1"], chapterDefault: false },
      true,
    ],
  ])("nothing to practise with %s: %s", (_case, change, expected) => {
    expect(nothingToPractise({ ...closed, ...change })).toBe(expected);
  });
});
