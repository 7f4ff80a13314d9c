import type { ClassTestSummary } from "../classTests/status";
import { homeCounts, nextUp } from "./nextUp";

const test = (id: string, over: Partial<ClassTestSummary> = {}): ClassTestSummary => ({
  id,
  title: `Test ${id}`,
  instructions: "",
  opensAt: "2026-07-01T04:30:00Z",
  closesAt: "2026-07-10T04:30:00Z",
  durationMinutes: 45,
  extraMinutes: 0,
  attemptLimit: 1,
  attemptsUsed: 0,
  openAttemptId: null,
  items: 10,
  window: "open",
  boardRehearsal: false,
  heldSolutions: false,
  serverTime: "2026-07-01T04:00:00Z",
  ...over,
});

describe("the next-up test", () => {
  it.each<[string, ClassTestSummary[], string | null]>([
    [
      "a test under way comes before one closing sooner",
      [test("a", { closesAt: "2026-07-03T04:30:00Z" }), test("b", { openAttemptId: "att_1" })],
      "b",
    ],
    [
      "the one closing sooner",
      [
        test("a", { closesAt: "2026-07-09T00:00:00Z" }),
        test("b", { closesAt: "2026-07-08T00:00:00Z" }),
      ],
      "b",
    ],
    ["a test with no closing time goes last", [test("a", { closesAt: "" }), test("b")], "b"],
    [
      "a tie goes by title",
      [test("b", { title: "Unit test 2" }), test("a", { title: "Unit test 1" })],
      "a",
    ],
    ["then by id", [test("b", { title: "Same" }), test("a", { title: "Same" })], "a"],
    [
      "two without closing times tie by title",
      [test("b", { closesAt: "x" }), test("a", { closesAt: "" })],
      "a",
    ],
    [
      "tests that cannot be taken are left out",
      [
        test("used", { attemptsUsed: 1 }),
        test("soon", { window: "not_open" }),
        test("gone", { window: "closed" }),
        test("off", { window: "cancelled" }),
      ],
      null,
    ],
    ["none at all", [], null],
  ])("%s", (_, tests, id) => {
    expect(nextUp(tests)?.id ?? null).toBe(id);
  });

  it("counts open and upcoming tests whether or not one can be taken", () => {
    expect(
      homeCounts([
        test("a", { attemptsUsed: 1 }),
        test("b", { window: "not_open" }),
        test("c", { window: "not_open" }),
        test("d", { window: "closed" }),
      ]),
    ).toEqual({ open: 1, upcoming: 2 });
  });
});
