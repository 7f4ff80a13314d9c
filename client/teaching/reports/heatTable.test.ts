import type { ChapterCell } from "../../core/service/catalogue/teacherResults";
import { wholePercentText } from "../../core/reports/reportFigures";
import { bandOf, cellMarks, heatTable } from "./heatTable";

const cell = (chapterKey: string, percent: number | null, more: Partial<ChapterCell> = {}) => ({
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

describe("the heatmap table", () => {
  it.each([
    // raw percent, band, shown
    [null, "none", null],
    [0, "low", "0%"],
    [39.4, "low", "39%"],
    [39.6, "low", "40%"],
    [40, "mid", "40%"],
    [69.5, "mid", "70%"],
    [69.99, "mid", "70%"],
    [70, "high", "70%"],
    [100, "high", "100%"],
  ])("gives %s the band %s from the raw value and shows %j", (percent, band, shown) => {
    expect(bandOf(percent)).toBe(band);
    expect(wholePercentText(percent)).toBe(shown);
  });

  it("lays out a column per key in order of first appearance, the overall row last", () => {
    const table = heatTable(
      [
        { assignmentId: "a1", title: "Test 1", cells: [cell("c2", 50), cell("c1", 20)] },
        { assignmentId: "a2", title: "Test 2", cells: [cell("c3", 80), cell("c2", 10)] },
      ],
      // A chapter that only the overall cells carry still gets its column.
      [cell("c1", 20), cell("c2", 30), cell("c3", 80), cell("c9", 5)],
      "All class tests",
      (c) => c.chapterKey,
    );
    expect(table.columns).toEqual(["c2", "c1", "c3", "c9"]);
    expect(table.rows.map((r) => [r.id, r.title])).toEqual([
      ["a1", "Test 1"],
      ["a2", "Test 2"],
      [null, "All class tests"],
    ]);
    expect(table.rows[0]!.cells.get("c3")).toBeUndefined();
    expect(table.rows[1]!.cells.get("c2")?.percent).toBe(10);
  });

  it("marks few students and pending marks independently", () => {
    expect(cellMarks(cell("c1", 50, { lowSample: true, pendingMax: 2 }))).toEqual({
      few: true,
      pending: true,
    });
    expect(cellMarks(undefined)).toEqual({ few: false, pending: false });
  });
});
