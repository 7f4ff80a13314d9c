import type { LedgerAttempt } from "../../core/service/catalogue/teacherResults";
import type { DemoWorld } from "../world/world";
import type { AssignmentEntry } from "./state";
import type { AttemptRecord } from "../../core/service";

// The class-test attempts one student made, oldest first, read from the attempt service's own
// records (after its lazy expiry, so an attempt past its time reads as expired).
export function attemptsOf(
  world: DemoWorld,
  assignmentId: string,
  membershipId: string,
): AttemptRecord[] {
  const service = world.attempts;
  const records: AttemptRecord[] = [];
  for (const [id, stored] of service.attempts) {
    if (stored.record.assignmentId !== assignmentId || stored.membershipId !== membershipId)
      continue;
    const seen = service.inspect(id);
    if (seen) records.push(seen.record);
  }
  return records.sort((a, b) => Date.parse(a.startedAt ?? "") - Date.parse(b.startedAt ?? ""));
}

export function ledgerAttempts(
  world: DemoWorld,
  entry: AssignmentEntry,
  membershipId: string,
): LedgerAttempt[] {
  return attemptsOf(world, entry.record.id, membershipId).map((r, i) => {
    const voidReason = entry.voids.get(r.id) ?? null;
    return {
      attemptId: r.id,
      ordinal: i + 1,
      state: r.state,
      validity: voidReason === null ? "valid" : "void",
      voidReason,
      startedAt: r.startedAt ?? "",
      closedAt: r.closedAt ?? null,
    };
  });
}

/** Attempts this student may still start: the limit plus retakes, less the valid attempts. */
export function attemptsLeft(world: DemoWorld, entry: AssignmentEntry, membershipId: string) {
  const attempts = ledgerAttempts(world, entry, membershipId);
  const valid = attempts.filter((a) => a.validity === "valid").length;
  const grants = entry.retakeGrants.get(membershipId) ?? 0;
  return {
    attempts,
    left: Math.max(0, entry.record.attemptLimit + grants - valid),
    open: attempts.some((a) => a.state === "in_progress"),
  };
}
