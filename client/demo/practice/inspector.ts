import type { Answer } from "../../shared/model/types";
import type { DemoWorld } from "../world/world";
import { rightAnswer } from "./answers";
import type { PracticeScenario } from "./operations";
import { practiceOf, scenarioOf } from "./state";

const NAMES: Readonly<Record<string, PracticeScenario>> = {
  normal: "normal",
  "nothing-to-practise": "nothing_to_practise",
};

/**
 * Switches the demo between the usual student and one whose class has nothing to practise yet.
 * The page takes it from its address (`?demo-scenario=nothing-to-practise`) or from the inspector.
 */
export function setPracticeScenario(world: DemoWorld, name: string): boolean {
  const scenario = NAMES[name];
  if (!scenario) return false;
  scenarioOf(world).value = scenario;
  return true;
}

/**
 * For browser tests: the right answer and the marks of every item of one of the sample student's
 * attempts (the newest one in progress when no id is given), so a flow can answer with a known
 * mix of right and wrong. Demo data only; the service never sends keys before a result is read.
 */
export function answerKeyOf(
  world: DemoWorld,
  attemptId?: string,
): { attemptId: string; items: { responseType: string; marks: number; right: Answer }[] } | null {
  let id = attemptId;
  if (id === undefined) {
    const open = [...world.attempts.attempts.values()]
      .filter((a) => a.membershipId === world.attempts.seed.membershipId)
      .map((a) => a.record)
      .filter((r) => r.state === "in_progress")
      .sort((a, b) => Date.parse(b.startedAt ?? "") - Date.parse(a.startedAt ?? ""));
    id = open[0]?.id;
  }
  const record = id === undefined ? undefined : world.attempts.inspect(id)?.record;
  if (!record) return null;
  const keys = practiceOf(world).keys;
  return {
    attemptId: record.id,
    items: record.items.map((item) => {
      const key = keys(item);
      return {
        responseType: item.responseType,
        marks: item.marks,
        right: key ? rightAnswer(key.body) : null,
      };
    }),
  };
}
