import { describe, expect, it } from "vitest";
import { createDemoWorld, REQUEST_LOG_LIMIT } from "../world/create";
import { DemoAttemptHandler } from "./handler";

const ATTEMPT = "https://demo.invalid/v1/schools/sch_demo/attempts/att_missing";

describe("the attempt service's request log", () => {
  it("keeps only the latest requests in a running demo, however many a long test sends", async () => {
    const world = createDemoWorld();
    const handler = new DemoAttemptHandler(world.attempts);
    for (let round = 0; round < 10; round += 1) {
      await Promise.all(
        Array.from({ length: 1000 }, (_, i) =>
          handler.fetch(`${ATTEMPT}-${round * 1000 + i}`, { method: "GET" }),
        ),
      );
    }
    expect(world.attempts.log).toHaveLength(REQUEST_LOG_LIMIT);
    // The newest survive: a replay of the last moments still reads them.
    expect(world.attempts.log.at(-1)!.path).toMatch(/att_missing-9999$/);
  });
});
