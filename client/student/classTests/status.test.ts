import type { ClassTestSummary } from "./status";
import { classTestAction, classTestStatus } from "./status";

const base: ClassTestSummary = {
  id: "asg_1",
  title: "Unit test",
  instructions: "",
  opensAt: "2025-01-01T04:30:00Z",
  closesAt: "2025-01-02T04:30:00Z",
  durationMinutes: 60,
  extraMinutes: 0,
  attemptLimit: 1,
  attemptsUsed: 0,
  openAttemptId: null,
  items: 10,
  window: "open",
  boardRehearsal: false,
  heldSolutions: false,
  serverTime: "2025-01-01T04:00:00Z",
};

describe("class test status", () => {
  it.each<[string, Partial<ClassTestSummary>, string, string | null]>([
    ["open and untried", {}, "open", "start"],
    ["open with the attempts used up", { attemptsUsed: 1 }, "submitted", null],
    ["upcoming", { window: "not_open" }, "upcoming", null],
    ["closed after an attempt", { window: "closed", attemptsUsed: 1 }, "submitted", null],
    ["closed, never tried", { window: "closed" }, "closed", null],
    ["cancelled", { window: "cancelled", attemptsUsed: 1 }, "cancelled", null],
    [
      "open attempt, attempts used up",
      { attemptsUsed: 1, openAttemptId: "att_1" },
      "open",
      "resume",
    ],
    [
      "open attempt, window already closed",
      { window: "closed", attemptsUsed: 1, openAttemptId: "att_1" },
      "open",
      "resume",
    ],
    [
      "open attempt, window not open",
      { window: "not_open", openAttemptId: "att_1" },
      "open",
      "resume",
    ],
  ])("%s", (_, change, status, action) => {
    const test = { ...base, ...change };
    expect(classTestStatus(test)).toBe(status);
    expect(classTestAction(test)).toBe(action);
  });
});
