import type { ResultSummary } from "../../core/service/catalogue/student";
import { bestReleased, resultStateOf, resultsSummary, scoreOf } from "./summary";

const result = (
  id: string,
  released: boolean,
  awarded: number | null,
  max: number | null,
): ResultSummary => ({
  assignmentId: id,
  title: `Test ${id}`,
  closesAt: "2026-07-01T10:00:00.000Z",
  released,
  source: "online",
  awarded,
  max,
});

describe("released results", () => {
  it.each([
    ["0 of 10 is a score", result("a", true, 0, 10), { awarded: 0, max: 10 }],
    ["no marks is not", result("a", true, null, null), null],
    ["out of 0 is not", result("a", true, 0, 0), null],
    ["unreleased is not", result("a", false, 7, 10), null],
  ])("%s", (_case, r, score) => {
    expect(scoreOf(r)).toEqual(score);
  });

  it.each([
    ["a score", "released", result("a", true, 0, 10)],
    ["released out of 0", "awaiting", result("a", true, 0, 0)],
    ["not released", "awaiting", result("a", false, 7, 10)],
    ["released with no marks", "missed", result("a", true, null, null)],
    [
      "nothing to mark, not released",
      "missed",
      { ...result("a", false, null, null), missed: true },
    ],
    ["said missed, yet with a score", "released", { ...result("a", true, 4, 10), missed: true }],
  ] as const)("reads %s as %s", (_case, state, r) => {
    expect(resultStateOf(r)).toBe(state);
  });

  it("counts each result once by its state", () => {
    const summary = resultsSummary([
      result("a", true, 0, 10),
      result("b", true, 15, 20),
      result("c", true, null, null),
      result("d", true, 0, 0),
      result("e", false, null, null),
    ]);
    expect(summary).toEqual({ average: 37.5, released: 2, awaiting: 2, missed: 1, best: 75 });
  });

  it("has no summary while no result shows a score", () => {
    expect(resultsSummary([result("a", false, null, null)])).toBeNull();
    expect(resultsSummary([result("a", true, null, null), result("b", true, 4, 0)])).toBeNull();
  });

  it("names the best released result, the first on a tie", () => {
    expect(
      bestReleased([result("a", true, 6, 8), result("b", true, 3, 4), result("c", false, 10, 10)]),
    ).toEqual({
      title: "Test a",
      percent: 75,
    });
    expect(bestReleased([result("a", true, null, 10)])).toBeNull();
  });
});
