import type { ClassLevel, Id } from "../../core/service/catalogue/records";
import { bankOf } from "../bank";
import type { DemoWorld } from "../world/world";
import { scenarioOf } from "./inspector";
import { seedPractice } from "./seed";
import { DemoPractice } from "./service";

/** A student's class level, from the first class they sit in; null without one. */
export function classLevelOf(world: DemoWorld, membershipId: Id): ClassLevel | null {
  const member = world.membership(membershipId);
  if (!member || member.role !== "student") return null;
  for (const id of member.classroomIds) {
    const standard = world.data.classrooms.find((c) => c.id === id)?.standard;
    if (standard === 11 || standard === 12) return standard;
  }
  return null;
}

function createPractice(world: DemoWorld): DemoPractice {
  const practice = new DemoPractice({
    attempts: world.attempts,
    bank: bankOf(world),
    schoolId: world.data.school.schoolId,
    classLevelOf: (id) => classLevelOf(world, id),
    scenario: scenarioOf(world),
    examTourCompletedAt: (id) => {
      const member = world.membership(id);
      return member ? world.accountOf(member).examTourCompletedAt : null;
    },
  });
  const student = world.attempts.seed.membershipId;
  const level = classLevelOf(world, student);
  if (level !== null) seedPractice(practice, world.attempts, student, level);
  return practice;
}

/** The practice side of the school (made on first use, with the sample student's history). */
export function practiceOf(world: DemoWorld): DemoPractice {
  return world.area("practice", createPractice);
}
