import { DemoAttemptService } from "../attempts/service";
import { defaultAttemptSeed } from "../attempts/seed";
import { DemoWorld, type WorldOptions } from "./world";

// The sample school with its class tests, all seeded at one moment.
export function createDemoWorld(options: WorldOptions = {}): DemoWorld {
  const now = options.now ?? Date.now;
  const seedTime = options.seedTime ?? now();
  return new DemoWorld(new DemoAttemptService(defaultAttemptSeed(seedTime), now), {
    now,
    seedTime,
  });
}
