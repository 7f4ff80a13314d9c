import type { RosterBatch, RosterRow } from "../../core/service/catalogue/workspace";
import type { DemoWorld } from "../world/world";

export interface StoredBatch {
  batch: RosterBatch;
  // The rows as sent: the date of birth stays with the service, never in the batch answer.
  sent: RosterRow[];
}

export interface ClassesState {
  imports: Map<string, StoredBatch>;
  // How many times each student was given a temporary password; the passwords themselves are
  // never kept, so an earlier slip stops working the moment a new one is printed.
  passwordIssues: Map<string, number>;
  // Test switch: a commit creates accounts for the first half of its rows only and ends partial.
  partialCommit: boolean;
}

export function classesOf(world: DemoWorld): ClassesState {
  return world.area("classes", () => ({
    imports: new Map(),
    passwordIssues: new Map(),
    partialCommit: false,
  }));
}
