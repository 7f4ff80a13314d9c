import type { StudentAssignment } from "../../core/service/catalogue/student";
import { json, refusal } from "../http";
import { paperOf, papersOf } from "../papers/state";
import { studentOnly, type DemoOperations } from "../routes/route";
import type { DemoWorld } from "../world/world";
import { attemptsLeft } from "./attempts";
import { assignmentsOf, closesAtFor, type AssignmentEntry } from "./state";

// A class test as its student sees it: their own close time, attempts and retakes.
function summary(
  world: DemoWorld,
  entry: AssignmentEntry,
  membershipId: string,
): StudentAssignment {
  const a = entry.record;
  const now = world.attempts.serverNow();
  const closesAt = closesAtFor(entry, membershipId);
  const { attempts } = attemptsLeft(world, entry, membershipId);
  const recipient = a.recipients.find((r) => r.membershipId === membershipId);
  const window: StudentAssignment["window"] =
    a.state === "cancelled"
      ? "cancelled"
      : now < Date.parse(a.opensAt)
        ? "not_open"
        : now >= closesAt
          ? "closed"
          : "open";
  const paper = paperOf(papersOf(world), a.paperId);
  return {
    id: a.id,
    title: a.title,
    instructions: a.instructions,
    opensAt: a.opensAt,
    closesAt: new Date(closesAt).toISOString(),
    durationMinutes: a.durationMinutes,
    extraMinutes: recipient?.extraMinutes ?? 0,
    attemptLimit: a.attemptLimit + (entry.retakeGrants.get(membershipId) ?? 0),
    attemptsUsed: attempts.filter((x) => x.validity === "valid").length,
    openAttemptId: attempts.find((x) => x.state === "in_progress")?.attemptId ?? null,
    items: paper?.summary.items.length ?? 0,
    window,
    boardRehearsal: a.boardRehearsal,
    heldSolutions: a.heldSolutions,
    serverTime: new Date(now).toISOString(),
  };
}

// Drafts stay with the teacher; a student sees what was published (or later cancelled) to them.
function visibleTo(entry: AssignmentEntry, membershipId: string): boolean {
  return (
    entry.record.state !== "draft" &&
    entry.record.recipients.some((r) => r.membershipId === membershipId)
  );
}

export const studentAssignmentOperations: DemoOperations = {
  "student.myAssignments": studentOnly(({ world }, membershipId) =>
    json(200, {
      assignments: assignmentsOf(world)
        .entries.filter((e) => visibleTo(e, membershipId))
        .map((e) => summary(world, e, membershipId)),
    }),
  ),
  "student.myAssignment": studentOnly(({ world, params }, membershipId) => {
    const entry = assignmentsOf(world).entries.find((e) => e.record.id === params.assignmentId);
    return entry && visibleTo(entry, membershipId)
      ? json(200, summary(world, entry, membershipId))
      : refusal(404, "NOT_FOUND");
  }),
};
