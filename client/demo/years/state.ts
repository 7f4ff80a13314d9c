import type { AcademicYear } from "../../core/service/catalogue/records";
import type { RolloverOpenWork, RolloverResult } from "../../core/service/catalogue/workspace";
import type { DemoWorld } from "../world/world";
import { openWorkIn } from "./openWork";

export interface YearsState {
  // Committed rollovers by school and operation key, with the plan each key was used for.
  rollovers: Map<string, { fingerprint: string; result: RolloverResult }>;
  // The classes each student left at a rollover: what they did there stays theirs to read.
  left: Map<string, string[]>;
  // What the year being left still holds open; tests of the moves alone put a finished year here.
  openWork: (world: DemoWorld, year: AcademicYear) => RolloverOpenWork[];
}

export function yearsOf(world: DemoWorld): YearsState {
  return world.area("years", () => ({
    rollovers: new Map(),
    left: new Map(),
    openWork: openWorkIn,
  }));
}

/** The classes of earlier years a student was rolled out of. */
export function classesLeftBy(world: DemoWorld, membershipId: string): readonly string[] {
  return yearsOf(world).left.get(membershipId) ?? [];
}
