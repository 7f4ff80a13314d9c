import type { RoadScenario } from "./testing/scenario";
import { runRoadScenario } from "./testing/scenario";

// The whole road of an answer under seeded faults (see testing/scenario.ts for the student and
// the faults, testing/oracle.ts for what must hold). The test command runs a few hundred
// scenarios; VX_ROAD_SCENARIOS runs more, VX_ROAD_SEED starts elsewhere (with one scenario it
// also prints the service's request log), VX_ROAD_OTHERS=1 or 0 puts another device into every
// scenario or none, VX_ROAD_PURPOSE=assignment or practice runs only that kind of attempt.

const env = process.env;
const scenarios = Number(env.VX_ROAD_SCENARIOS ?? 150);
const firstSeed = Number(env.VX_ROAD_SEED ?? 1);

function scenarioOf(seed: number): RoadScenario {
  const purpose =
    env.VX_ROAD_PURPOSE === "assignment" || env.VX_ROAD_PURPOSE === "practice"
      ? env.VX_ROAD_PURPOSE
      : seed % 4 === 3
        ? "practice"
        : "assignment";
  return {
    seed,
    purpose,
    others: env.VX_ROAD_OTHERS === "1" ? true : env.VX_ROAD_OTHERS === "0" ? false : seed % 2 === 0,
    deadline: seed % 5 === 0,
    submit: seed % 4 === 1,
    resolve: seed % 3 === 0 ? "server" : "device",
    skew: seed % 3 === 1,
    outage: seed % 7 === 3 && purpose === "assignment",
  };
}

describe("the road of one answer under faults", () => {
  beforeEach(() => {
    vi.useFakeTimers({
      toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"],
    });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it(
    `holds for ${scenarios} seeded scenarios`,
    async () => {
      const failures: string[] = [];
      let ran = 0;
      for (let seed = firstSeed; seed < firstSeed + scenarios; seed++) {
        const sc = scenarioOf(seed);
        ran += 1;
        let done = false;
        let error: unknown = null;
        let problems: string[] = [];
        let trace: string[] = [];
        runRoadScenario(sc).then(
          (oracle) => {
            problems = oracle.problems;
            trace = scenarios === 1 ? [...oracle.trace, ...oracle.serviceLog()] : oracle.trace;
            done = true;
          },
          (e: unknown) => {
            error = e;
            done = true;
          },
        );
        for (let guard = 0; !done && guard < 4000; guard++) await vi.advanceTimersByTimeAsync(1000);
        const label = `seed ${seed} (${sc.purpose} others=${sc.others} deadline=${sc.deadline} skew=${sc.skew} outage=${sc.outage} resolve=${sc.resolve})`;
        if (!done) failures.push(`${label}: did not finish`);
        else if (error)
          failures.push(`${label}: threw ${error instanceof Error ? error.stack : String(error)}`);
        else if (problems.length > 0) {
          const shown = scenarios === 1 ? trace : trace.slice(-30);
          failures.push(
            `${label}: ${problems.slice(0, 3).join("; ")}\n  trace:\n    ${shown.join("\n    ")}`,
          );
        }
        vi.clearAllTimers();
        if (failures.length >= 3) break;
      }
      const counts = { others: 0, practice: 0, deadline: 0, skew: 0, outage: 0 };
      for (let seed = firstSeed; seed < firstSeed + scenarios; seed++) {
        const sc = scenarioOf(seed);
        if (sc.others) counts.others += 1;
        if (sc.purpose === "practice") counts.practice += 1;
        if (sc.deadline) counts.deadline += 1;
        if (sc.skew) counts.skew += 1;
        if (sc.outage) counts.outage += 1;
      }
      console.info(
        `road: seeds ${firstSeed}-${firstSeed + scenarios - 1}: ${ran} run (${counts.others} with another device, ${counts.practice} practice, ${counts.deadline} with a deadline, ${counts.skew} with the clock off, ${counts.outage} with a long lab outage), ${failures.length} failed`,
      );
      if (failures.length > 0)
        console.error(
          `${failures.join("\n\n")}\n\nreplay one with VX_ROAD_SEED=<seed> VX_ROAD_SCENARIOS=1`,
        );
      expect(failures).toEqual([]);
    },
    Math.max(600000, scenarios * 2000),
  );
});
