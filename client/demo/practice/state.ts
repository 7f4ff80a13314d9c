import type { ClassLevel, Id } from "../../core/service/catalogue/records";
import { assignmentsOf } from "../assignments/state";
import { bankOf } from "../bank";
import { paperOf, papersOf } from "../papers/state";
import { resultsOf } from "../results/state";
import type { DemoWorld } from "../world/world";
import { DemoPractice, type PracticeScenario } from "./operations";

/**
 * Questions of the class tests given to a student that hold their solutions back, until that
 * student's result is released.
 */
function heldFrom(world: DemoWorld, membershipId: Id): ReadonlySet<Id> {
  const held = new Set<Id>();
  const papers = papersOf(world);
  for (const entry of assignmentsOf(world).entries) {
    const a = entry.record;
    if (!a.heldSolutions || a.state !== "published") continue;
    if (!a.recipients.some((r) => r.membershipId === membershipId)) continue;
    if (resultsOf(world).hasReleased(a.id, membershipId)) continue;
    for (const q of paperOf(papers, a.paperId)?.questions ?? []) held.add(q.questionId);
  }
  return held;
}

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

const scenarios = new WeakMap<DemoWorld, { value: PracticeScenario }>();

/** The world's practice story, shared by the practice area and the inspector's switch. */
export function scenarioOf(world: DemoWorld): { value: PracticeScenario } {
  let box = scenarios.get(world);
  if (!box) scenarios.set(world, (box = { value: "normal" }));
  return box;
}

function createPractice(world: DemoWorld): DemoPractice {
  const practice = new DemoPractice({
    attempts: world.attempts,
    bank: bankOf(world),
    schoolId: world.data.school.schoolId,
    classLevelOf: (id) => classLevelOf(world, id),
    scenario: scenarioOf(world),
    heldFrom: (id) => heldFrom(world, id),
    examTourCompletedAt: (id) => {
      const member = world.membership(id);
      return member ? world.accountOf(member).examTourCompletedAt : null;
    },
  });
  return practice;
}

/** The practice side of the school; the world seeds the sample student's history. */
export function practiceOf(world: DemoWorld): DemoPractice {
  return world.area("practice", createPractice);
}
