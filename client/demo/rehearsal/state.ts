import type { AttemptRecord } from "../../core/service";
import { assignmentsOf, entryOf } from "../assignments/state";
import type { DemoWorld } from "../world/world";

/** The reading preview every board rehearsal opens with. */
export const PREVIEW_MS = 10 * 60000;

// A section as the student last submitted it: when, and each of its answers as it stood then.
export interface BlockSubmit {
  submittedAt: string;
  answers: string[];
}

export interface RehearsalArea {
  // By attempt, then by section id.
  submits: Map<string, Map<string, BlockSubmit>>;
}

export function rehearsalsOf(world: DemoWorld): RehearsalArea {
  return world.area("rehearsal", () => ({ submits: new Map() }));
}

/**
 * The caller's own class-test attempt, as the attempt service holds it now (expired once its
 * time is up); null for anyone else's, as if it did not exist.
 */
export function ownAttempt(
  world: DemoWorld,
  attemptId: string,
  membershipId: string,
): AttemptRecord | null {
  const stored = world.attempts.attempts.get(attemptId);
  if (!stored || stored.membershipId !== membershipId) return null;
  return world.attempts.inspect(attemptId)?.record ?? null;
}

/** Whether the attempt's class test is sat as a board rehearsal. */
export function isRehearsal(world: DemoWorld, attempt: AttemptRecord): boolean {
  const id = attempt.purpose === "assignment" ? attempt.assignmentId : null;
  return id != null && entryOf(assignmentsOf(world), id)?.record.boardRehearsal === true;
}

export function previewEndsAt(attempt: AttemptRecord): number {
  return Date.parse(attempt.startedAt) + PREVIEW_MS;
}

/** Whether saving answers to this attempt must wait for the end of the reading preview. */
export function previewLocked(world: DemoWorld, attemptId: string, membershipId: string): boolean {
  const attempt = ownAttempt(world, attemptId, membershipId);
  return (
    attempt !== null &&
    attempt.state === "in_progress" &&
    isRehearsal(world, attempt) &&
    world.attempts.serverNow() < previewEndsAt(attempt)
  );
}
