import type { DemoWorld } from "../world/world";

// What marking adds to the school's class tests. Marks, feedback and release live in the results
// record the students read, kept per attempt; here is only the grade run's concurrency token.
export interface GradingArea {
  // The concurrency token of each attempt's marks: set by the grade run, raised by every save.
  generations: Map<string, number>;
}

/** Marking's own state; the world seeds it with the marking done before the demo starts. */
export function gradingOf(world: DemoWorld): GradingArea {
  return world.area<GradingArea>("grading", () => ({ generations: new Map() }));
}
