import type { Answer, AttemptItem, PracticeFeedback, QuestionType } from "../../shared/model/types";
import { scorecard, weakestChapter } from "./scorecard";

const item = (
  chapterKey: string,
  responseType: QuestionType,
  marks = 1,
  sectionId = "A",
): AttemptItem => ({
  sectionId,
  chapterKey,
  questionId: `q_${chapterKey}`,
  versionId: `v_${chapterKey}`,
  marks,
  responseType,
});

const fb = (change: Partial<PracticeFeedback>): PracticeFeedback => ({
  correct: null,
  awarded: null,
  explanation: "",
  correctOptionIds: null,
  correctValue: null,
  modelAnswer: null,
  selfAssessedMarks: null,
  teacherMarks: null,
  counted: true,
  ...change,
});

const yes: Answer = { kind: "boolean", value: true };

describe("scorecard", () => {
  it("adds auto-checked, teacher and self-check marks each in its own column", () => {
    const items = [
      item("c1", "true_false"),
      item("c1", "multi_select", 2),
      item("c1", "short_answer", 3, "B"),
      item("c1", "programming", 4, "B"),
      item("c1", "single_choice", 5, "B"),
    ];
    const answers: Answer[] = [
      yes,
      { kind: "options", optionIds: ["a"] },
      { kind: "text", text: "  " },
      { kind: "text", text: "x" },
      null,
    ];
    const feedback = [
      fb({ correct: true, awarded: null }),
      fb({ correct: false, awarded: 1 }),
      fb({ correct: null, selfAssessedMarks: 3 }),
      fb({ correct: null, selfAssessedMarks: 4, teacherMarks: 2 }),
      fb({ correct: false, awarded: 0, counted: false }),
    ];
    const card = scorecard(items, answers, feedback);
    expect(card.bySection).toEqual([
      { key: "A", awarded: 2, max: 3, selfCheckMax: 0, unanswered: 0 },
      { key: "B", awarded: 2, max: 4, selfCheckMax: 3, unanswered: 1 },
    ]);
    expect(card.byType.map((r) => r.key)).toEqual([
      "true_false",
      "multi_select",
      "short_answer",
      "programming",
    ]);
  });

  it("treats a missing feedback as counted and a missing awarded as all or nothing", () => {
    const card = scorecard(
      [item("c1", "true_false", 2), item("c2", "true_false", 2)],
      [yes, yes],
      [fb({ correct: true }), fb({ correct: false })],
    );
    expect(card.byChapter.map((r) => [r.key, r.awarded, r.max])).toEqual([
      ["c1", 2, 2],
      ["c2", 0, 2],
    ]);
    expect(scorecard([item("c1", "true_false")], [yes], [])).toMatchObject({
      byChapter: [{ selfCheckMax: 1, max: 0 }],
    });
  });

  it.each([
    [
      "the lowest share",
      [
        ["c1", 1, 2],
        ["c2", 1, 4],
        ["c3", 0, 0],
      ],
      "c2",
    ],
    [
      "the first of a tie",
      [
        ["c1", 1, 2],
        ["c2", 2, 4],
      ],
      "c1",
    ],
    [
      "none when every chapter has full marks",
      [
        ["c1", 2, 2],
        ["c2", 3, 3],
      ],
      null,
    ],
    [
      "a chapter with nothing auto-checked is never weakest",
      [
        ["c1", 0, 0],
        ["c2", 3, 3],
      ],
      null,
    ],
  ] as const)("the weakest chapter is %s", (_case, table, expected) => {
    const rows = table.map(([key, awarded, max]) => ({
      key,
      awarded,
      max,
      selfCheckMax: 0,
      unanswered: 0,
    }));
    expect(weakestChapter(rows)).toBe(expected);
  });
});
