import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import type { ClassHeatmap } from "../../core/service/catalogue/teacherResults";
import { mountOnDemo } from "../../demo/testing/mount";
import { HeatmapScreen, HeatmapView } from "./HeatmapScreen";

const cell = (chapterKey: string, percent: number | null, more = {}) => ({
  chapterKey,
  students: 6,
  awarded: 0,
  scoredMax: 10,
  pendingMax: 0,
  percent,
  state: "scored",
  lowSample: false,
  ...more,
});

// One test of XI-A with a cell just under the low line, a cell with both marks, and a chapter
// that only the overall row has.
const fixture: ClassHeatmap = {
  classroomId: "cls_11a",
  asOf: "2026-07-08T06:00:00.000Z",
  tests: [
    {
      assignmentId: "asg_ct0",
      title: "Unit test: databases",
      closesAt: "2026-07-01T06:00:00.000Z",
      released: true,
      included: 6,
      chapters: [
        cell("xi-c2-introduction-to-dbms", 39.6),
        cell("xi-c1-basics-of-it", 72, { lowSample: true, pendingMax: 3 }),
      ],
      outcomes: [{ ...cell("", 39.6), outcomeKey: "xi-c2-introduction-to-dbms-o1" }],
      itemAlerts: [
        {
          itemIndex: 3,
          chapterKey: "xi-c2-introduction-to-dbms",
          students: 6,
          awarded: 4,
          scoredMax: 18,
          percent: 22.22,
          outcomeKeys: [],
          questionIds: ["q1"],
        },
      ],
    },
  ],
  overall: [cell("xi-c2-introduction-to-dbms", 39.6), cell("xi-c4-cyber-law", null)],
  overallOutcomes: [],
};

describe("the class heatmap", () => {
  it("shows rounded percents with the band of the raw value, both marks in order and alerts", async () => {
    await mountOnDemo(() => <HeatmapView heatmap={fixture} />);
    const table = screen.getByTestId("heatmap-chapters");
    const [head, first, overall] = within(table).getAllByRole("row");
    expect(
      within(head!)
        .getAllByRole("columnheader")
        .map((h) => h.textContent),
    ).toEqual([
      "Chapters",
      "2. Introduction to DBMS",
      "1. Basics of Information Technology",
      "4. Cyber Law",
    ]);
    const cells = within(first!).getAllByRole("cell");
    expect(cells.map((c) => [c.textContent, c.dataset.band])).toEqual([
      ["40%", "low"],
      ["72%* (Few students)† (Some marks still pending)", "high"],
      ["—", "none"],
    ]);
    expect(cells[1]!.querySelectorAll("sup")[0]).toHaveTextContent("*");
    expect(overall).toHaveAttribute("data-overall");
    expect(within(overall!).getAllByRole("cell")[2]).toHaveTextContent("—");
    // Outcome cells of one test alone do not make an outcome table.
    expect(screen.queryByTestId("heatmap-outcomes")).toBeNull();
    expect(screen.getByTestId("item-alerts")).toHaveTextContent(
      "Unit test: databases, question 4 (2. Introduction to DBMS): 22% across 6 students",
    );
  });

  it("lets the teacher pick her class and the re-teach scope, re-reading each", async () => {
    const demo = await mountOnDemo(() => <HeatmapScreen />);
    const pick = await screen.findByTestId("heatmap-class");
    expect(
      within(pick)
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual(["XI-A", "XI-B"]);
    await screen.findByTestId("heatmap-chapters");
    expect(screen.queryByTestId("heatmap-outcomes")).toBeNull();
    const card = screen.getByTestId("reteach-set");
    // Over all tests of XI-A one question fell below the line; in class test 1, nothing is scored.
    expect(await within(card).findByTestId("reteach-questions")).toHaveTextContent(
      "1 question to practise again",
    );
    expect(card).toHaveTextContent("Below 50% with at least 2 students.");
    fireEvent.click(within(card).getByTestId("reteach-scope-asg_ct1"));
    expect(await within(card).findByText(/Nothing to re-teach/)).toBeInTheDocument();
    expect(demo.requests).toContain("GET /api/v1/schools/sch_demo/reports/reteach-set");

    fireEvent.change(pick, { target: { value: "cls_11b" } });
    await screen.findByTestId("heatmap-outcomes");
    await waitFor(() =>
      expect(screen.getByTestId("reteach-chapters")).toHaveTextContent(
        "2. Introduction to DBMS, 3. Impressive Web Designing",
      ),
    );
  });

  it("keeps the heatmap when only the re-teach read fails", async () => {
    await mountOnDemo(() => <HeatmapScreen />, {
      prepare: (demo) => demo.failNext("GET", "/reports/reteach-set", 503, "SERVICE_UNAVAILABLE"),
    });
    const card = await screen.findByTestId("reteach-set");
    expect(await within(card).findByRole("alert")).toHaveTextContent("Try again");
    expect(screen.getByTestId("heatmap-chapters")).toBeInTheDocument();
    fireEvent.click(within(card).getByRole("button", { name: "Try again" }));
    expect(await within(card).findByTestId("reteach-questions")).toBeInTheDocument();
  });
});
