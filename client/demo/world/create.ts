import { connectClassTests } from "../assignments/operations";
import { DemoAttemptService } from "../attempts/service";
import { defaultAttemptSeed } from "../attempts/seed";
import { seedClasses } from "../classes/seed";
import { seedPeople } from "../people/seed";
import { seedYears } from "../years/seed";
import { AREA_SEEDS } from "./seeds";
import { DemoWorld, type WorldOptions } from "./world";

// Requests the attempt service remembers in a running demo (a fault test's own service keeps all).
export const REQUEST_LOG_LIMIT = 500;

// The sample school with its class tests, all seeded at one moment.
export function createDemoWorld(options: WorldOptions = {}): DemoWorld {
  const now = options.now ?? Date.now;
  const seedTime = options.seedTime ?? now();
  const world = new DemoWorld(new DemoAttemptService(defaultAttemptSeed(seedTime), now), {
    now,
    seedTime,
    seeds: AREA_SEEDS,
  });
  world.attempts.logLimit = REQUEST_LOG_LIMIT;
  // The rest of the school's people, years and classes, beside the sample school itself.
  seedPeople(world);
  seedYears(world);
  seedClasses(world);
  // Students start the class tests their teachers published to them.
  connectClassTests(world);
  return world;
}
