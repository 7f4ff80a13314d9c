import { assignmentsOf } from "../assignments/state";
import type { DemoWorld } from "../world/world";
import { submitBlockOf } from "./operations";
import { ownAttempt, rehearsalsOf } from "./state";

const MINUTE = 60000;

/**
 * What XI-A's rehearsal holds when the demo starts: a classmate past the reading preview
 * submitted section A five minutes ago and has since cleared one of its answers, so the section
 * shows as changed since it was submitted.
 */
export function seedRehearsals(world: DemoWorld): void {
  const service = world.attempts;
  // The class tests' own seed makes her attempt.
  assignmentsOf(world);
  const found = [...service.attempts.values()].find(
    (a) => a.record.assignmentId === "asg_11a_rehearsal" && a.membershipId === "mem_stu_2",
  );
  const attempt = found && ownAttempt(world, found.record.id, found.membershipId);
  if (!attempt || !submitBlockOf(world, attempt, "A").ok) return;
  const submit = rehearsalsOf(world).submits.get(attempt.id)?.get("A");
  if (submit) submit.submittedAt = new Date(service.serverNow() - 5 * MINUTE).toISOString();
  // Cleared from her own device: a cleared answer travels as null.
  const first = attempt.items.findIndex((item) => item.sectionId === "A");
  const now = service.inspect(attempt.id)!.record;
  service.save(service.seed.schoolId, attempt.id, found.membershipId, {
    expectedRevision: now.revision,
    writerEpoch: now.writerEpoch,
    responses: [{ itemIndex: first, answer: null }],
  });
}
