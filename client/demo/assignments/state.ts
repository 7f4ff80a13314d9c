import type { Assignment } from "../../core/service/catalogue/records";
import type {
  AdjustmentReason,
  LedgerAttempt,
  VoidReason,
} from "../../core/service/catalogue/teacherResults";
import type { AttemptRecord } from "../../core/service";
import { teaches } from "../classes/state";
import type { DemoMembership } from "../world/types";
import type { DemoWorld } from "../world/world";

export const ADJUSTMENT_REASONS: readonly AdjustmentReason[] = [
  "technical_issue",
  "approved_accommodation",
  "school_event",
  "other",
];
export const VOID_REASONS: readonly VoidReason[] = [
  "technical_issue",
  "administrative_error",
  "integrity_concern",
  "other",
];
// How many retakes one student may be given on one class test.
export const MAX_RETAKES = 2;
export const MAX_EXTENSION_MINUTES = 240;

// Who changed what on a class test, with the reason they gave: extensions, retakes and voids
// are sensitive and the service keeps a record of each.
export interface AdjustmentRecord {
  at: string;
  byMembershipId: string;
  action: "extend" | "retake" | "void";
  membershipId: string;
  attemptId: string | null;
  minutes: number | null;
  reason: string;
}

export interface AssignmentEntry {
  // The record as the service returns it; changed in place, copied on the way out.
  record: Assignment;
  createdBy: string;
  retakeGrants: Map<string, number>;
  // The ledger's own revision: retake grants name it.
  ledgerRevision: number;
  voids: Map<string, VoidReason>;
}

export interface AssignmentsArea {
  entries: AssignmentEntry[];
  adjustments: AdjustmentRecord[];
}

/** The school's class tests; the world seeds them on first use. */
export function assignmentsOf(world: DemoWorld): AssignmentsArea {
  return world.area("assignments", () => ({ entries: [], adjustments: [] }));
}

export function entryOf(area: AssignmentsArea, id: string): AssignmentEntry | undefined {
  return area.entries.find((e) => e.record.id === id);
}

export function isSchoolAdmin(member: DemoMembership): boolean {
  return member.role === "school_admin" && member.capabilities.includes("school.admin");
}

const MINUTE = 60000;

/** The instant this student's window closes: the class's close time plus their extension. */
export function closesAtFor(entry: AssignmentEntry, membershipId: string): number {
  const recipient = entry.record.recipients.find((r) => r.membershipId === membershipId);
  return Date.parse(entry.record.closesAt) + (recipient?.extensionMinutes ?? 0) * MINUTE;
}

// Reading a class test: the teachers of its class and the school's administrators.
export function mayRead(world: DemoWorld, m: DemoMembership, entry: AssignmentEntry): boolean {
  return isSchoolAdmin(m) || teaches(world, m, entry.record.classroomId);
}

// Setting up a class test for a class: its own teachers who author, or an administrator.
export function mayPrepare(world: DemoWorld, m: DemoMembership, classroomId: string): boolean {
  return (
    isSchoolAdmin(m) ||
    (teaches(world, m, classroomId) && m.capabilities.includes("content.author"))
  );
}

export function copy(entry: AssignmentEntry): Assignment {
  return structuredClone(entry.record);
}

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
