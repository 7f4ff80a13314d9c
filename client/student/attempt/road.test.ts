import type { RoadScenario } from "./testing/scenario";
import { runRoadScenario } from "./testing/scenario";

// The whole road of an answer under seeded faults (see testing/scenario.ts for the student and
// the faults, testing/oracle.ts for what must hold). The test command runs a few hundred
// scenarios; VX_ROAD_SCENARIOS runs more, VX_ROAD_SEED starts elsewhere (with one scenario it
// also prints the service's request log), VX_ROAD_OTHERS=1 or 0 puts another device into every
// scenario or none, VX_ROAD_PURPOSE=assignment or practice runs only that kind of attempt;
// VX_ROAD_TRACE=1 prints a single scenario's trace even when it passes.

const env = process.env;
const scenarios = Number(env.VX_ROAD_SCENARIOS ?? 150);
const firstSeed = Number(env.VX_ROAD_SEED ?? 1);
// Seeds that once failed, run with every default run (some with another device forced in, as
// they failed then): practice meeting another device and the deadline (a draft under a
// conflict); a value another device wrote after one this device had sent before a restart; an
// answer another device set back after this device's send whose reply was lost; a sign-out right
// after a takeover; count marks of one group across a restart and a stale conflict panel; a tick
// kept on this device after another device ticked its group-mate; another device unticking a
// mark of this device's and then ticking its group-mate; a paper moved under a device that lost
// its lease, seen by a deadline check; another device setting an answer back to the base value,
// which this device's unsent answer then overwrites unasked (accepted by the oracle); a copy
// write given up behind a stalled store, then sent (with no other device); parts whose removal
// was refused, by a session that writes no copy after (its lease gone) or at open; a send a
// revision conflict answered, then another device's takeover and write (asking is right); another
// device writing this device's unsent value and then the base back (accepted, as above); an
// answer to a question the paper lost, the only one waiting, refused and dropped at the re-read.
const regressionSeeds: { seed: number; others?: boolean }[] =
  env.VX_ROAD_SEED === undefined
    ? [
        { seed: 80301 },
        { seed: 90144 },
        { seed: 91893 },
        { seed: 90465 },
        { seed: 2125 },
        { seed: 11625, others: true },
        { seed: 10351, others: true },
        { seed: 11287, others: true },
        { seed: 10198, others: true },
        { seed: 12037, others: true },
        { seed: 13589, others: true },
        { seed: 230509, others: true },
        { seed: 420411, others: false },
        { seed: 420971, others: false },
        { seed: 411659, others: true },
        { seed: 451546 },
        { seed: 411276, others: true },
        { seed: 450263 },
        { seed: 490081, others: false },
      ]
    : [];

// Every dimension is drawn on its own from a stream of the seed's (not the scenario's own, which
// plays the student and the faults), so each combination occurs: practice with another device
// and a final submit, clock skew with keeping the service's answers, and so on.
function scenarioOf(seed: number, forceOthers?: boolean): RoadScenario {
  let a = Math.imul(seed, 2654435761) >>> 0;
  const draw = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const drawn = {
    purpose: draw() < 0.3 ? ("practice" as const) : ("assignment" as const),
    others: draw() < 0.5,
    deadline: draw() < 0.25,
    submit: draw() < 0.4,
    resolve: draw() < 0.5 ? ("server" as const) : ("device" as const),
    skew: draw() < 0.4,
    outage: draw() < 0.15,
    paper: draw() < 0.3,
  };
  const purpose =
    env.VX_ROAD_PURPOSE === "assignment" || env.VX_ROAD_PURPOSE === "practice"
      ? env.VX_ROAD_PURPOSE
      : drawn.purpose;
  return {
    ...drawn,
    seed,
    purpose,
    others:
      forceOthers ??
      (env.VX_ROAD_OTHERS === "1" ? true : env.VX_ROAD_OTHERS === "0" ? false : drawn.others),
    outage: drawn.outage && purpose === "assignment",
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
      // Scenarios whose student was shown a conflict panel at some point.
      let prompted = 0;
      const askedWithoutOthers: number[] = [];
      const seeds = [
        ...Array.from({ length: scenarios }, (_, k) => ({
          seed: firstSeed + k,
          others: undefined,
        })),
        ...regressionSeeds,
      ];
      for (const { seed, others } of seeds) {
        const sc = scenarioOf(seed, others);
        ran += 1;
        let done = false;
        let error: unknown = null;
        let problems: string[] = [];
        let trace: string[] = [];
        runRoadScenario(sc).then(
          (oracle) => {
            problems = oracle.problems;
            if (oracle.everAsked) prompted += 1;
            if (oracle.everAsked && !sc.others) askedWithoutOthers.push(seed);
            trace = scenarios === 1 ? [...oracle.trace, ...oracle.serviceLog()] : oracle.trace;
            done = true;
          },
          (e: unknown) => {
            error = e;
            done = true;
          },
        );
        for (let guard = 0; !done && guard < 4000; guard++) await vi.advanceTimersByTimeAsync(1000);
        const label = `seed ${seed} (${sc.purpose} others=${sc.others} deadline=${sc.deadline} submit=${sc.submit} skew=${sc.skew} outage=${sc.outage} paper=${sc.paper} resolve=${sc.resolve})`;
        if (!done) failures.push(`${label}: did not finish`);
        else if (error)
          failures.push(`${label}: threw ${error instanceof Error ? error.stack : String(error)}`);
        else if (problems.length > 0) {
          const shown = scenarios === 1 ? trace : trace.slice(-30);
          failures.push(
            `${label}: ${problems.slice(0, 3).join("; ")}\n  trace:\n    ${shown.join("\n    ")}`,
          );
        } else if (scenarios === 1 && env.VX_ROAD_TRACE)
          console.info(`${label}\n    ${trace.join("\n    ")}`);
        vi.clearAllTimers();
        if (failures.length >= 3) break;
      }
      const counts = {
        others: 0,
        practice: 0,
        deadline: 0,
        skew: 0,
        outage: 0,
        submit: 0,
        paper: 0,
      };
      for (const { seed, others } of seeds) {
        const sc = scenarioOf(seed, others);
        if (sc.others) counts.others += 1;
        if (sc.submit) counts.submit += 1;
        if (sc.purpose === "practice") counts.practice += 1;
        if (sc.deadline) counts.deadline += 1;
        if (sc.skew) counts.skew += 1;
        if (sc.outage) counts.outage += 1;
        if (sc.paper) counts.paper += 1;
      }
      console.info(
        `road: seeds ${firstSeed}-${firstSeed + scenarios - 1}${regressionSeeds.length > 0 ? ` and ${regressionSeeds.map((r) => r.seed).join(", ")}` : ""}: ${ran} run (${counts.others} with another device, ${counts.practice} practice, ${counts.deadline} with a deadline, ${counts.submit} submitting, ${counts.skew} with the clock off, ${counts.outage} with a long lab outage, ${counts.paper} with the paper changing), ${prompted} shown a conflict${askedWithoutOthers.length > 0 ? ` (with no other device: ${askedWithoutOthers.join(", ")})` : ""}, ${failures.length} failed`,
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
