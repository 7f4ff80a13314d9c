import { fireEvent, screen, within } from "@testing-library/react";
import { ok } from "../../core/result";
import type { ResultSummary } from "../../core/service/catalogue/student";
import { fakeApi, renderStudent } from "../practice/testing/harness";
import { ResultsSection } from "./ResultsSection";

const row = (
  assignmentId: string,
  released: boolean,
  awarded: number | null,
  max: number | null,
): ResultSummary => ({
  assignmentId,
  title: `Unit test ${assignmentId}`,
  closesAt: "2026-07-01T10:00:00.000Z",
  released,
  source: "online",
  awarded,
  max,
});

const released = {
  assignmentId: "a",
  released: true,
  source: "online",
  awarded: 0,
  max: 10,
  correction: { correctedAt: "2026-07-03T10:00:00.000Z", reason: "Question 2 re-marked." },
  items: [
    {
      awarded: 0,
      max: 10,
      counted: true,
      withheld: false,
      review: null,
      feedback: "Show your working.\r\nCheck units.",
      criteria: [{ id: "c1", description: "", max: 10, awarded: 0 }],
    },
  ],
};

describe("class-test results", () => {
  it("shows each result's state alike in the tiles, the chips and the toggles", () => {
    const results = [
      row("a", true, 0, 10),
      row("b", true, 8, 10),
      row("c", true, null, null),
      row("d", true, 0, 0),
      row("e", false, null, null),
      { ...row("f", false, null, null), missed: true },
    ];
    renderStudent(
      <ResultsSection state={{ kind: "ready", value: results }} reload={vi.fn()} />,
      fakeApi(),
    );
    expect(screen.getByTestId("result-score-a")).toHaveTextContent("0 / 10 marks");
    for (const id of ["d", "e"]) {
      const entry = screen.getByTestId(`result-${id}`);
      expect(entry).toHaveTextContent("Awaiting result");
      expect(screen.getByTestId(`result-score-${id}`)).toHaveTextContent("Not released yet");
      expect(screen.queryByTestId(`result-open-${id}`)).toBeNull();
    }
    // Nothing to mark: a test released to a student who missed it, or one they can no longer sit.
    for (const id of ["c", "f"]) {
      expect(screen.getByTestId(`result-${id}`)).toHaveTextContent("Missed");
      expect(screen.getByTestId(`result-${id}`)).not.toHaveTextContent("Awaiting result");
      expect(screen.queryByTestId(`result-open-${id}`)).toBeNull();
    }
    expect(screen.getByTestId("result-b")).toHaveTextContent("Released");
    expect(screen.getByTestId("results-average")).toHaveTextContent("40%");
    expect(screen.getByTestId("results-released")).toHaveTextContent("2");
    expect(screen.getByTestId("results-pending")).toHaveTextContent("2");
    expect(screen.getByTestId("results-missed")).toHaveTextContent("2");
    expect(screen.getByTestId("results-best")).toHaveTextContent("80%");
    expect(screen.getByTestId("result-open-a")).toBeInTheDocument();
  });

  it("shows no summary while no result has a score", () => {
    renderStudent(
      <ResultsSection
        state={{ kind: "ready", value: [row("c", true, null, null), row("e", false, null, null)] }}
        reload={vi.fn()}
      />,
      fakeApi(),
    );
    expect(screen.queryByTestId("results-summary")).toBeNull();
    expect(screen.getByTestId("results-list")).toBeInTheDocument();
  });

  it("opens one released result at a time, with its feedback lines, rubric and correction", async () => {
    const api = fakeApi({ student: { result: async () => ok(released) } });
    renderStudent(
      <ResultsSection
        state={{ kind: "ready", value: [row("a", true, 0, 10), row("b", true, 8, 10)] }}
        reload={vi.fn()}
      />,
      api,
    );
    fireEvent.click(screen.getByTestId("result-open-a"));
    const review = await screen.findByTestId("result-review");
    expect(within(review).getByTestId("review-1-feedback").querySelectorAll("p")).toHaveLength(2);
    expect(within(review).getByTestId("criterion-c1")).toHaveTextContent("Criterion 1");
    expect(within(review).getByTestId("result-correction")).toHaveTextContent(
      "Reason: Question 2 re-marked.",
    );
    fireEvent.click(screen.getByTestId("result-open-b"));
    expect(await screen.findAllByTestId("result-review")).toHaveLength(1);
    expect(screen.getByTestId("result-open-a")).toHaveAttribute("aria-expanded", "false");
  });
});
