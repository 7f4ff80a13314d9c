import { classTestAction, type ClassTestSummary } from "../classTests/status";

function closingTime(test: ClassTestSummary): number {
  const at = Date.parse(test.closesAt);
  return Number.isFinite(at) ? at : Number.POSITIVE_INFINITY;
}

function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

// A fixed order, so the card never jumps between tests that tie: a test under way first, then
// the one closing soonest (no closing time last), then by title and id.
function compareNext(a: ClassTestSummary, b: ClassTestSummary): number {
  const running = Number(b.openAttemptId !== null) - Number(a.openAttemptId !== null);
  if (running !== 0) return running;
  const closing = closingTime(a) - closingTime(b);
  if (closing !== 0 && !Number.isNaN(closing)) return closing;
  return compareText(a.title, b.title) || compareText(a.id, b.id);
}

/** The class test to offer first, among those that can be taken or resumed now. */
export function nextUp(tests: readonly ClassTestSummary[]): ClassTestSummary | null {
  return tests.filter((t) => classTestAction(t) !== null).sort(compareNext)[0] ?? null;
}

export function homeCounts(tests: readonly ClassTestSummary[]): { open: number; upcoming: number } {
  return {
    open: tests.filter((t) => t.window === "open").length,
    upcoming: tests.filter((t) => t.window === "not_open").length,
  };
}
