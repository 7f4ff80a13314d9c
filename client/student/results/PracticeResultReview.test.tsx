import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { fail, ok } from "../../core/result";
import type { PracticeResult } from "../../core/service/catalogue/records";
import type { PracticeFeedback } from "../../shared/model/types";
import { attempt, fakeApi, renderStudent } from "../practice/testing/harness";
import { PracticeResultReview } from "./PracticeResultReview";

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

const MODEL = "<script>document.title = 'run'</script>\n<h1>Hello</h1>";

function result(own: number | null = null): PracticeResult {
  return {
    attempt: attempt("att_1", {
      items: [
        {
          sectionId: "A",
          chapterKey: "xi-c2-introduction-to-dbms",
          questionId: "q_1",
          versionId: "v_1",
          marks: 1,
          responseType: "true_false",
        },
        {
          sectionId: "A",
          chapterKey: "xi-c2-introduction-to-dbms",
          questionId: "q_2",
          versionId: "v_2",
          marks: 1,
          responseType: "single_choice",
        },
        {
          sectionId: "B",
          chapterKey: "xi-c3-impressive-web-designing",
          questionId: "q_3",
          versionId: "v_3",
          marks: 2,
          responseType: "programming",
        },
      ],
      answers: [
        { kind: "boolean", value: false },
        { kind: "options", optionIds: ["a"] },
        { kind: "text", text: "<b>hi</b>" },
      ],
    }),
    questions: [
      { stem: "A primary key may repeat.", marks: 1, body: { type: "true_false" } },
      {
        stem: "DBMS stands for?",
        marks: 1,
        body: {
          type: "single_choice",
          options: [
            { id: "a", text: "Disk Base" },
            { id: "b", text: "Database Management System" },
          ],
        },
      },
      {
        stem: "Write a page with a heading.",
        marks: 2,
        body: { type: "programming", language: "html", starterCode: "" },
      },
    ],
    feedback: [
      fb({ correct: true, awarded: 1, correctValue: false, explanation: "Keys are unique." }),
      fb({
        correct: false,
        awarded: 0,
        correctOptionIds: ["b"],
        explanation: "Database Management System.",
      }),
      fb({ modelAnswer: MODEL, selfAssessedMarks: own }),
    ],
    objectiveMarks: 1,
    objectiveMaxMarks: 2,
    selfAssessedMarks: own ?? 0,
    teacherAssessedMarks: 0,
  };
}

const entries = () => screen.getAllByTestId("answer-review");

describe("practice result review", () => {
  it("shows each answer against its key, with code as text only", async () => {
    const api = fakeApi({ attempts: { result: async () => ok(result()) } });
    renderStudent(<PracticeResultReview attemptId="att_1" navigate={vi.fn()} />, api);
    expect(await screen.findByTestId("practice-objective")).toHaveTextContent(
      "Auto-checked questions: 1 of 2 marks.",
    );
    expect(entries().map((e) => e.getAttribute("data-state"))).toEqual([
      "correct",
      "wrong",
      "selfCheck",
    ]);
    expect(within(entries()[1]!).getByTestId("review-key-1")).toHaveTextContent(
      "Database Management System",
    );
    expect(within(entries()[0]!).getByText("Explanation").closest("details")).not.toHaveAttribute(
      "open",
    );
    expect(within(entries()[1]!).getByText("Explanation").closest("details")).toHaveAttribute(
      "open",
    );
    const model = within(entries()[2]!).getByTestId("review-key-2");
    expect(model.tagName).toBe("PRE");
    expect(model).toHaveTextContent("<script>document.title = 'run'</script>");
    expect(document.querySelector("script")).toBeNull();
    expect(screen.getByTestId("scorecard")).toHaveTextContent(
      "Next step: practise 2. Introduction to DBMS.",
    );
  });

  it("saves a self-check and shows the saved mark from the reply", async () => {
    const api = fakeApi({
      attempts: { result: async () => ok(result()), selfAssess: async () => ok(result(2)) },
    });
    renderStudent(<PracticeResultReview attemptId="att_1" navigate={vi.fn()} />, api);
    fireEvent.click(await screen.findByTestId("self-check-2-2"));
    expect(await screen.findByTestId("self-check-saved-2")).toHaveTextContent("Saved: 2 of 2.");
    expect(api.attempts.selfAssess).toHaveBeenCalledWith("sch_demo", "att_1", {
      itemIndex: 2,
      awardedMarks: 2,
    });
    expect(screen.queryByTestId("self-check-2")).toBeNull();
  });

  it("offers whole marks from 0 to the question's marks only", async () => {
    renderStudent(
      <PracticeResultReview attemptId="att_1" navigate={vi.fn()} />,
      fakeApi({ attempts: { result: async () => ok(result()) } }),
    );
    const group = await screen.findByTestId("self-check-2");
    expect(
      within(group)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(["0", "1", "2"]);
  });

  it("reads the result again when the item was already checked elsewhere", async () => {
    let reads = 0;
    const api = fakeApi({
      attempts: {
        result: async () => ok(result(++reads > 1 ? 1 : null)),
        selfAssess: async () => fail("CONFLICT", 409),
      },
    });
    renderStudent(<PracticeResultReview attemptId="att_1" navigate={vi.fn()} />, api);
    fireEvent.click(await screen.findByTestId("self-check-2-2"));
    expect(await screen.findByTestId("self-check-saved-2")).toHaveTextContent("Saved: 1 of 2.");
    expect(screen.queryByTestId("self-check-retry")).toBeNull();
  });

  it("keeps the result after a failed self-check and waits for Try again", async () => {
    const api = fakeApi({
      attempts: {
        result: async () => ok(result()),
        selfAssess: async () => fail("SERVICE_UNAVAILABLE", 503),
      },
    });
    renderStudent(<PracticeResultReview attemptId="att_1" navigate={vi.fn()} />, api);
    fireEvent.click(await screen.findByTestId("self-check-2-1"));
    expect(await screen.findByTestId("self-check-retry")).toBeInTheDocument();
    expect(screen.getByTestId("self-check-2-1")).toBeDisabled();
    fireEvent.click(screen.getByTestId("self-check-retry"));
    await waitFor(() => expect(screen.getByTestId("self-check-2-1")).toBeEnabled());
    expect(api.attempts.result).toHaveBeenCalledTimes(2);
  });

  it("keeps a refused report filled in and confirms a sent one", async () => {
    let sends = 0;
    const api = fakeApi({
      attempts: { result: async () => ok(result()) },
      student: {
        reportQuestion: async () => (++sends === 1 ? fail("QUESTION_REPORT_OPEN", 409) : ok({})),
      },
    });
    renderStudent(<PracticeResultReview attemptId="att_1" navigate={vi.fn()} />, api);
    const form = await screen.findByTestId("report-1");
    const send = within(form).getByTestId("report-send-1");
    expect(send).toBeDisabled();
    fireEvent.change(within(form).getByTestId("report-category-1"), {
      target: { value: "wrong_key" },
    });
    fireEvent.change(within(form).getByTestId("report-explanation-1"), {
      target: { value: "  Option B is right.  " },
    });
    fireEvent.click(send);
    expect(await within(form).findByRole("alert")).toHaveTextContent(
      "You already reported this question version",
    );
    expect(within(form).getByTestId("report-explanation-1")).toHaveValue("  Option B is right.  ");
    fireEvent.click(send);
    expect(await screen.findByTestId("report-sent-1")).toHaveTextContent("Report sent.");
    expect(api.student.reportQuestion).toHaveBeenLastCalledWith("sch_demo", {
      versionId: "v_2",
      category: "wrong_key",
      explanation: "Option B is right.",
    });
  });
});
