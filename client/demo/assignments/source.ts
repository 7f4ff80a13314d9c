import type { ClassTestSource } from "../attempts/service";
import { paperOf, papersOf } from "../papers/state";
import type { DemoWorld } from "../world/world";
import { assignmentsOf, closesAtFor, entryOf } from "./state";

// Class tests for the attempt service come from the school's assignments: a student may start
// one only when it is published to them, with their own close time, extra time and retakes.
export function classTestSource(world: DemoWorld): ClassTestSource {
  return (_schoolId, assignmentId, membershipId) => {
    const entry = entryOf(assignmentsOf(world), assignmentId);
    if (!entry || entry.record.state === "draft") return null;
    const recipient = entry.record.recipients.find((r) => r.membershipId === membershipId);
    const paper = paperOf(papersOf(world), entry.record.paperId);
    if (!recipient || !paper) return null;
    return {
      opensAt: entry.record.opensAt,
      closesAt: new Date(closesAtFor(entry, membershipId)).toISOString(),
      cancelled: entry.record.state === "cancelled",
      durationMinutes: entry.record.durationMinutes,
      extraMinutes: recipient.extraMinutes,
      attemptLimit: entry.record.attemptLimit + (entry.retakeGrants.get(membershipId) ?? 0),
      sections: paper.sections,
      choiceGroups: paper.choiceGroups,
      questions: paper.questions,
      counts: (attemptId) => !entry.voids.has(attemptId),
    };
  };
}

export function connectClassTests(world: DemoWorld): void {
  world.attempts.classTests = classTestSource(world);
}
