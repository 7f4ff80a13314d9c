import type { Assignment } from "../../core/service/catalogue/records";
import { isRecord, refusal, type DemoReply } from "../http";
import { memberOf, type RouteContext } from "../routes/route";
import type { DemoMembership } from "../world/types";
import type { DemoWorld } from "../world/world";
import { assignmentsOf, entryOf, isSchoolAdmin, teaches, type AssignmentEntry } from "./state";

export function expectedRevisionOf(body: unknown): number | null {
  const r = isRecord(body) ? body.expectedRevision : undefined;
  return Number.isInteger(r) && (r as number) >= 0 ? (r as number) : null;
}

export function isStaff(m: DemoMembership): boolean {
  return m.role === "teacher" || m.role === "school_admin";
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

// Finds the class test a write names, or the refusal: unknown (404), another class's (403).
export function target(
  ctx: RouteContext,
  allowed: (world: DemoWorld, m: DemoMembership, e: AssignmentEntry) => boolean,
): AssignmentEntry | DemoReply {
  const member = memberOf(ctx);
  if (!isStaff(member)) return refusal(403, "PERMISSION_DENIED");
  const entry = entryOf(assignmentsOf(ctx.world), ctx.params.assignmentId ?? "");
  if (!entry) return refusal(404, "NOT_FOUND");
  return allowed(ctx.world, member, entry) ? entry : refusal(403, "PERMISSION_DENIED");
}

export function isReply(v: AssignmentEntry | DemoReply): v is DemoReply {
  return "status" in v;
}
