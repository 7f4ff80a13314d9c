import { connectClassTests } from "../assignments/source";
import { DemoAttemptService } from "../attempts/service";
import { defaultAttemptSeed } from "../attempts/seed";
import { DemoWorld, type WorldOptions } from "./world";

// The sample school with its class tests, all seeded at one moment.
export function createDemoWorld(options: WorldOptions = {}): DemoWorld {
  const now = options.now ?? Date.now;
  const seedTime = options.seedTime ?? now();
  const world = new DemoWorld(new DemoAttemptService(defaultAttemptSeed(seedTime), now), {
    now,
    seedTime,
  });
  // Students start the class tests their teachers published to them.
  connectClassTests(world);
  return world;
}
