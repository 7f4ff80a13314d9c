import type { Assignment, Classroom } from "../../core/service/catalogue/records";
import type { AdjustmentReason, VoidReason } from "../../core/service/catalogue/teacherResults";
import type { DemoMembership } from "../world/types";
import type { DemoWorld } from "../world/world";
import { seedAssignments } from "./seed";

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

export function assignmentsOf(world: DemoWorld): AssignmentsArea {
  return world.area("assignments", (w) => ({ entries: seedAssignments(w), adjustments: [] }));
}

export function entryOf(area: AssignmentsArea, id: string): AssignmentEntry | undefined {
  return area.entries.find((e) => e.record.id === id);
}

export function classroomOf(world: DemoWorld, id: string): Classroom | undefined {
  return world.data.classrooms.find((c) => c.id === id);
}

export function teaches(world: DemoWorld, member: DemoMembership, classroomId: string): boolean {
  return (
    classroomOf(world, classroomId)?.teacherMembershipIds.includes(member.membershipId) ?? false
  );
}

export function isSchoolAdmin(member: DemoMembership): boolean {
  return member.role === "school_admin" && member.capabilities.includes("school.admin");
}

// Active students of a class, in roll order.
export function activeStudentsOf(world: DemoWorld, classroomId: string): DemoMembership[] {
  return world.data.memberships
    .filter(
      (m) => m.role === "student" && m.status === "active" && m.classroomIds.includes(classroomId),
    )
    .sort((a, b) => (a.rollNumber ?? 0) - (b.rollNumber ?? 0));
}

const MINUTE = 60000;

/** The instant this student's window closes: the class's close time plus their extension. */
export function closesAtFor(entry: AssignmentEntry, membershipId: string): number {
  const recipient = entry.record.recipients.find((r) => r.membershipId === membershipId);
  return Date.parse(entry.record.closesAt) + (recipient?.extensionMinutes ?? 0) * MINUTE;
}
