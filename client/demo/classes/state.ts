import type { Classroom } from "../../core/service/catalogue/records";
import type { RosterBatch, RosterRow } from "../../core/service/catalogue/workspace";
import type { DemoMembership } from "../world/types";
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

export function classroomOf(world: DemoWorld, id: string): Classroom | undefined {
  return world.data.classrooms.find((c) => c.id === id);
}

export function teaches(world: DemoWorld, member: DemoMembership, classroomId: string): boolean {
  return (
    classroomOf(world, classroomId)?.teacherMembershipIds.includes(member.membershipId) ?? false
  );
}

// Active students of a class, in roll order.
export function activeStudentsOf(world: DemoWorld, classroomId: string): DemoMembership[] {
  return world.data.memberships
    .filter(
      (m) => m.role === "student" && m.status === "active" && m.classroomIds.includes(classroomId),
    )
    .sort((a, b) => (a.rollNumber ?? 0) - (b.rollNumber ?? 0));
}

// A roll number runs from 1 to this in every class.
export const ROLL_MAX = 999;

/** The roll numbers a class's students hold, leaving out those whose membership ended. */
export function rollsHeldIn(
  world: DemoWorld,
  classroomId: string,
  without: ReadonlySet<DemoMembership> = new Set(),
): Set<number> {
  return new Set(
    world.data.memberships
      .filter(
        (m) =>
          !without.has(m) &&
          m.role === "student" &&
          m.status !== "deactivated" &&
          m.rollNumber !== null &&
          m.classroomIds.includes(classroomId),
      )
      .map((m) => m.rollNumber!),
  );
}
