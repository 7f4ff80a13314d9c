import type { DemoWorld } from "../world/world";
import { seedGrading } from "./seed";

// What marking adds to the school's class tests. Marks, feedback and release live in the results
// record the students read; here is only what the grade run and the queue guard need.
export interface GradingArea {
  // The concurrency token of each attempt's marks: set by the grade run, raised by every save.
  generations: Map<string, number>;
  // Which attempt a student's recorded marks belong to ("{assignmentId}/{membershipId}"); marks of
  // an attempt a retake replaced are not carried over to the new one.
  markedAttempt: Map<string, string>;
  seeded: boolean;
}

export function gradingOf(world: DemoWorld): GradingArea {
  const area = world.area<GradingArea>("grading", () => ({
    generations: new Map(),
    markedAttempt: new Map(),
    seeded: false,
  }));
  // Seeding marks through the same operations reads this area again, so it is flagged first.
  if (!area.seeded) {
    area.seeded = true;
    seedGrading(world);
  }
  return area;
}
