import {
  QUESTION_ITEM_MAX,
  QUESTION_TEXT_MAX,
} from "../../core/service/catalogue/teacherAuthoring";
import { createCurricula } from "../../demo/bank/curricula";
import { contentIssues } from "../../demo/bank/validate";
import type { QuestionType } from "../../shared/model/types";
import {
  buildBody,
  draftContent,
  draftProblems,
  lintNotes,
  parseCriteria,
  suggestType,
  switchType,
  type AuthoringFields,
  type DraftForm,
} from "./authoring";

const chapter = "xi-c2-introduction-to-dbms";
const outcomes = ["xi-c2-introduction-to-dbms-o4"];

const four = (prefix: string) =>
  Object.fromEntries(["1", "2", "3", "4"].map((id) => [`${prefix}-${id}`, `${prefix} ${id}`]));

const complete: Record<QuestionType, { marks: string; fields: AuthoringFields }> = {
  single_choice: {
    marks: "1",
    fields: {
      "option-a": "DROP",
      "option-b": "DELETE",
      "option-c": "ALTER",
      "option-d": "CREATE",
      answer: "a",
    },
  },
  multi_select: {
    marks: "2",
    fields: {
      shape: "mcq2",
      ...Object.fromEntries([..."abcde"].map((id) => [`option-${id}`, `Option ${id}`])),
      correct: ["c", "a"],
    },
  },
  true_false: { marks: "1", fields: { answer: "false" } },
  fill_blank: { marks: "1", fields: { answer: " tuple | record ||" } },
  matching_set: {
    marks: "4",
    fields: {
      ...four("left"),
      ...four("right"),
      "match-1": "3",
      "match-2": " 1",
      "match-3": "4",
      "match-4": "2",
    },
  },
  short_answer: {
    marks: "3",
    fields: { modelAnswer: "A key identifies a row.", criteria: "Definition | 2\nExample" },
  },
  programming: {
    marks: "2",
    fields: {
      language: "sql",
      starterCode: "",
      modelAnswer: "SELECT * FROM student;",
      criteria: "SELECT clause|1\nFROM clause|1",
    },
  },
};

const form = (type: QuestionType, over: Partial<DraftForm> = {}): DraftForm => ({
  chapterKey: chapter,
  stem: "  A question?  ",
  type,
  marks: complete[type].marks,
  fields: complete[type].fields,
  outcomeKeys: outcomes,
  difficulty: "easy",
  cognitiveLevel: "knowledge",
  explanation: " Because. ",
  ...over,
});

describe("the body sent for each response type", () => {
  it.each([
    [
      "single_choice",
      {
        type: "single_choice",
        options: [
          { id: "a", text: "DROP" },
          { id: "b", text: "DELETE" },
          { id: "c", text: "ALTER" },
          { id: "d", text: "CREATE" },
        ],
        correctOptionId: "a",
      },
    ],
    [
      "multi_select",
      {
        type: "multi_select",
        requiredSelections: 2,
        correctOptionIds: ["c", "a"],
        options: [..."abcde"].map((id) => ({ id, text: `Option ${id}` })),
      },
    ],
    ["true_false", { type: "true_false", value: false }],
    ["fill_blank", { type: "fill_blank", acceptedAnswers: ["tuple", "record"] }],
    [
      "short_answer",
      {
        type: "short_answer",
        modelAnswer: "A key identifies a row.",
        criteria: [
          { id: "c1", description: "Definition", marks: 2 },
          { id: "c2", description: "Example", marks: 1 },
        ],
      },
    ],
    [
      "programming",
      {
        type: "programming",
        language: "sql",
        starterCode: "",
        modelAnswer: "SELECT * FROM student;",
        criteria: [
          { id: "c1", description: "SELECT clause", marks: 1 },
          { id: "c2", description: "FROM clause", marks: 1 },
        ],
      },
    ],
  ] as const)("%s", (type, body) => {
    const content = draftContent(form(type));
    expect(content).toEqual({
      chapterKey: chapter,
      outcomeKeys: outcomes,
      difficulty: "easy",
      cognitiveLevel: "knowledge",
      exposureClass: "practice_enabled",
      marks: Number(complete[type].marks),
      stem: "A question?",
      explanation: "Because.",
      rights: { basis: "school_original", note: "" },
      body,
    });
  });

  it("matching_set carries one pair per left item with the trimmed right number", () => {
    const body = draftContent(form("matching_set"))!.body;
    expect(body).toMatchObject({
      left: [1, 2, 3, 4].map((n) => ({ id: String(n), text: `left ${n}` })),
      right: [1, 2, 3, 4].map((n) => ({ id: String(n), text: `right ${n}` })),
      pairs: [
        {
          id: "p1",
          description: "left 1",
          marks: 1,
          leftId: "1",
          rightId: "3",
          chapterKey: chapter,
          outcomeKeys: outcomes,
        },
        { id: "p2", leftId: "2", rightId: "1" },
        { id: "p3", leftId: "3", rightId: "4" },
        { id: "p4", leftId: "4", rightId: "2" },
      ],
    });
  });

  it("single choice falls back to option a and programming to HTML when left empty", () => {
    expect(buildBody("single_choice", {}, chapter, [])).toMatchObject({ correctOptionId: "a" });
    expect(buildBody("programming", {}, chapter, [])).toMatchObject({ language: "html" });
  });

  it("keeps only the ticks of the shape's options when the shape narrows", () => {
    const fields = {
      ...complete.multi_select.fields,
      shape: "mcq2",
      "option-f": "F",
      correct: ["f", "b", "d"],
    };
    expect(buildBody("multi_select", fields, chapter, [])).toMatchObject({
      requiredSelections: 2,
      correctOptionIds: ["b", "d"],
    });
    expect(draftProblems(form("multi_select", { fields }))).toEqual([]);
    expect(buildBody("multi_select", { ...fields, shape: "mcq3" }, chapter, [])).toMatchObject({
      requiredSelections: 3,
      correctOptionIds: ["f", "b", "d"],
    });
  });
});

describe("draft problems", () => {
  it.each([
    ["05", ["marks_range"]],
    ["2.5", ["marks_range"]],
    ["0", ["marks_range"]],
    ["21", ["marks_range"]],
    [" 1 ", []],
  ])("marks %j on a complete single choice give %j", (marks, problems) => {
    expect(draftProblems(form("single_choice", { marks }))).toEqual(problems);
  });

  it("accepts 7 with spaces around it as 7", () => {
    const fields = { modelAnswer: "M", criteria: "a|3\nb|4" };
    expect(draftContent(form("short_answer", { marks: " 7 ", fields }))?.marks).toBe(7);
  });

  it.each<[string, QuestionType, AuthoringFields, string, string[]]>([
    [
      "nothing chosen or written",
      "true_false",
      { answer: "true" },
      "1",
      ["chapter_missing", "stem_missing"],
    ],
    [
      "a blank option and no answer",
      "single_choice",
      { "option-a": "x", "option-b": "y", "option-c": "z" },
      "1",
      ["options_min", "answer_missing"],
    ],
    [
      "the answer on a blank option",
      "single_choice",
      { ...complete.single_choice.fields, "option-d": " ", answer: "d" },
      "1",
      ["options_min", "answer_empty"],
    ],
    [
      "one tick for mcq2",
      "multi_select",
      { ...complete.multi_select.fields, correct: ["a"] },
      "2",
      ["correct_count"],
    ],
    [
      "a tick on a blank option",
      "multi_select",
      { ...complete.multi_select.fields, "option-e": "", correct: ["a", "e"] },
      "2",
      ["options_min", "answer_empty"],
    ],
    ["true/false unanswered", "true_false", {}, "1", ["answer_missing"]],
    ["only bars for a blank", "fill_blank", { answer: " | |" }, "1", ["answer_missing"]],
    [
      "marks 3 on a complete matching set",
      "matching_set",
      complete.matching_set.fields,
      "3",
      ["rubric_total"],
    ],
    [
      "matches 1, 2, 2, 4",
      "matching_set",
      {
        ...complete.matching_set.fields,
        "match-1": "1",
        "match-2": "2",
        "match-3": "2",
        "match-4": "4",
      },
      "4",
      ["match_invalid"],
    ],
    [
      "a blank match",
      "matching_set",
      { ...complete.matching_set.fields, "match-2": " " },
      "4",
      ["match_invalid"],
    ],
    [
      "a match of 5",
      "matching_set",
      { ...complete.matching_set.fields, "match-4": "5" },
      "4",
      ["match_invalid"],
    ],
    [
      "a blank right item",
      "matching_set",
      { ...complete.matching_set.fields, "right-3": "" },
      "4",
      ["pairs_incomplete"],
    ],
    ["no model answer or points", "short_answer", {}, "2", ["model_missing", "rubric_missing"]],
    [
      "a point ending in a word",
      "short_answer",
      { modelAnswer: "M", criteria: "Definition | two" },
      "2",
      ["rubric_invalid"],
    ],
    [
      "a point with no description",
      "programming",
      { modelAnswer: "M", criteria: " | 2" },
      "2",
      ["rubric_invalid"],
    ],
    [
      "21 points",
      "short_answer",
      { modelAnswer: "M", criteria: Array.from({ length: 21 }, (_, i) => `p${i}`).join("\n") },
      "20",
      ["rubric_invalid"],
    ],
    [
      "points adding to 3 of 2",
      "programming",
      { modelAnswer: "M", criteria: "a|2\nb" },
      "2",
      ["rubric_total"],
    ],
  ])("%s", (_, type, fields, marks, problems) => {
    const chapterKey = problems[0] === "chapter_missing" ? "" : chapter;
    const stem = problems.includes("stem_missing") ? "  " : "Q?";
    expect(draftProblems(form(type, { fields, marks, chapterKey, stem }))).toEqual(problems);
    expect(draftContent(form(type, { fields, marks, chapterKey, stem }))).toBeNull();
  });
});

describe("marking points", () => {
  it("reads the last bar, defaults a bare line to 1 mark and numbers the kept lines", () => {
    expect(parseCriteria("Uses SELECT | 2\n\n  Names the table  \nA | B | 3\nWrong|x")).toEqual([
      { id: "c1", description: "Uses SELECT", marks: 2 },
      { id: "c2", description: "Names the table", marks: 1 },
      { id: "c3", description: "A | B", marks: 3 },
      { id: "c4", description: "Wrong", marks: Number.NaN },
    ]);
  });
});

describe("type switches", () => {
  it("clear the shared answer, so a true/false 'true' never becomes a fill-in answer", () => {
    const before: AuthoringFields = { answer: "true", modelAnswer: "kept", "option-a": "kept" };
    const after = switchType(before);
    expect(after).toEqual({ modelAnswer: "kept", "option-a": "kept" });
    expect(draftProblems(form("fill_blank", { fields: after }))).toEqual(["answer_missing"]);
  });
});

describe("printed instruction", () => {
  it.each([
    ["Match the following.", "matching_set"],
    ["  MATCH   the  following : ", "matching_set"],
    ["State true or false", "true_false"],
    ["Write a JavaScript program", "programming"],
    ["Complete the following", "short_answer"],
    ["Match the following columns", null],
    ["constructor", null],
  ])("%j suggests %s", (text, type) => {
    expect(suggestType(text)).toBe(type);
  });
});

describe("pattern notes", () => {
  const notes = (type: QuestionType, fields: AuthoringFields, stem = "Q", explanation = "Why") =>
    lintNotes(buildBody(type, fields, chapter, []), fields, stem, explanation);

  it.each<[string, QuestionType, AuthoringFields, string, string, string[]]>([
    [
      "a Board MCQ with three ticks in the two-answer shape",
      "multi_select",
      { correct: ["a", "b", "c"] },
      "Q",
      "Why",
      ["mcq3Shape"],
    ],
    ["one accepted spelling", "fill_blank", { answer: "tuple" }, "Q", "Why", ["blankVariants"]],
    [
      "a program without language or criteria",
      "programming",
      {},
      "Q",
      "Why",
      ["programLanguage", "programCriteria"],
    ],
    ["no explanation", "true_false", {}, "Q", "  ", ["explanationMissing"]],
    [
      "an explanation that repeats the stem",
      "true_false",
      {},
      "RAM is a volatile memory.",
      "RAM is a volatile memory!",
      ["explanationCopiesStem"],
    ],
    [
      "an explanation that quotes a long stem and adds little",
      "true_false",
      {},
      "RAM is a volatile memory chip",
      "Yes: RAM is a volatile memory chip.",
      ["explanationCopiesStem"],
    ],
    [
      "a real explanation",
      "fill_blank",
      { answer: "tuple|record" },
      "A row is a ____",
      "A row is also called a record or a tuple.",
      [],
    ],
  ])("%s", (_, type, fields, stem, explanation, expected) => {
    expect(notes(type, fields, stem, explanation)).toEqual(expected);
  });
});

describe("the limits of authored text", () => {
  const xi = createCurricula().find((c) => c.version.classLevel === 11)!;
  const point = (length: number) => `${"p".repeat(length)} | 2`;
  it.each([
    ["a marking point at the limit", QUESTION_ITEM_MAX, 0, true],
    ["a marking point one over", QUESTION_ITEM_MAX + 1, 0, false],
    ["a stem at the limit", 1, QUESTION_TEXT_MAX, true],
  ])("agree between the form and the service: %s", (_, pointLength, stemLength, valid) => {
    const draft = form("short_answer", {
      marks: "2",
      fields: { modelAnswer: "M", criteria: point(pointLength) },
      ...(stemLength > 0 ? { stem: "s".repeat(stemLength) } : {}),
    });
    expect(draftProblems(draft)).toEqual(valid ? [] : ["rubric_invalid"]);
    // What the form would send, checked by the service as it is.
    const content = {
      ...draftContent({ ...draft, fields: { modelAnswer: "M", criteria: point(1) } })!,
      body: buildBody("short_answer", draft.fields, chapter, outcomes),
    };
    expect(contentIssues(content, xi)).toEqual(
      valid ? [] : [{ code: "QUESTION_INVALID", field: "body.criteria" }],
    );
  });
});
