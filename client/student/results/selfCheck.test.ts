import type { PracticeResult } from "../../core/service/catalogue/records";
import type { Answer, PracticeFeedback, QuestionType } from "../../shared/model/types";
import { marksAllowed, selfCheckOffer } from "./selfCheck";

const feedback = (change: Partial<PracticeFeedback> = {}): PracticeFeedback => ({
  correct: null,
  awarded: null,
  explanation: "",
  correctOptionIds: null,
  correctValue: null,
  modelAnswer: "A session keeps state on the server.",
  selfAssessedMarks: null,
  teacherMarks: null,
  counted: true,
  ...change,
});

function result(
  f: PracticeFeedback,
  answer: Answer = { kind: "text", text: "State on the server." },
  type: QuestionType = "short_answer",
  state = "submitted",
): PracticeResult {
  return {
    attempt: {
      id: "att_1",
      purpose: "practice",
      state,
      startedAt: "2026-07-01T10:00:00Z",
      expiresAt: null,
      closedAt: "2026-07-01T10:20:00Z",
      revision: 1,
      writerEpoch: 0,
      items: [
        {
          sectionId: "A",
          chapterKey: "c1",
          questionId: "q1",
          versionId: "v1",
          marks: 2,
          responseType: type,
        },
      ],
      answers: [answer],
      choiceGroups: [],
      countMarked: [],
    },
    questions: [{ stem: "Explain sessions.", marks: 2, body: { type: "short_answer" } }],
    feedback: [f],
    objectiveMarks: 0,
    objectiveMaxMarks: 0,
    selfAssessedMarks: 0,
    teacherAssessedMarks: 0,
  } as PracticeResult;
}

describe("self-check", () => {
  it.each<[string, PracticeResult, boolean, ReturnType<typeof selfCheckOffer>]>([
    [
      "a written answer with a model answer",
      result(feedback()),
      false,
      { kind: "offer", max: 2, open: true },
    ],
    ["after a failed self-check", result(feedback()), true, { kind: "offer", max: 2, open: false }],
    ["a blank answer", result(feedback(), { kind: "text", text: "   " }), false, { kind: "none" }],
    ["no model answer", result(feedback({ modelAnswer: " " })), false, { kind: "none" }],
    [
      "an auto-marked item",
      result(feedback({ correct: false, awarded: 0 })),
      false,
      { kind: "none" },
    ],
    ["an item that does not count", result(feedback({ counted: false })), false, { kind: "none" }],
    [
      "a blank that is not written",
      result(feedback(), { kind: "text", text: "x" }, "fill_blank"),
      false,
      { kind: "none" },
    ],
    [
      "an own mark already saved",
      result(feedback({ selfAssessedMarks: 0 })),
      false,
      { kind: "saved", own: 0, max: 2 },
    ],
    [
      "teacher marks over an own mark",
      result(feedback({ selfAssessedMarks: 2, teacherMarks: 1 })),
      false,
      { kind: "teacher", teacher: 1, own: 2, max: 2 },
    ],
    [
      "an attempt still open",
      result(feedback(), undefined, "short_answer", "in_progress"),
      false,
      { kind: "offer", max: 2, open: false },
    ],
  ])("%s", (_case, r, blocked, expected) => {
    expect(selfCheckOffer(r, 0, blocked)).toEqual(expected);
  });

  it.each([
    [0, true],
    [2, true],
    [3, false],
    [1.5, false],
    [-1, false],
  ])("sends %s marks on a 2-mark question: %s", (marks, allowed) => {
    expect(marksAllowed({ kind: "offer", max: 2, open: true }, marks)).toBe(allowed);
  });
});
