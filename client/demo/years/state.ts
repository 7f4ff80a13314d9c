import type { RolloverResult } from "../../core/service/catalogue/workspace";
import type { DemoWorld } from "../world/world";

export interface YearsState {
  // Committed rollovers by school and operation key, with the plan each key was used for.
  rollovers: Map<string, { fingerprint: string; result: RolloverResult }>;
  // Test switch: the year being left still has open attempts or unreleased results.
  openWork: boolean;
}

export function yearsOf(world: DemoWorld): YearsState {
  return world.area("years", () => ({ rollovers: new Map(), openWork: false }));
}
