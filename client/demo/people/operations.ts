import { REASON_MAX, STATUS_REASON_MIN } from "../../core/service/catalogue/limits";
import { isCapability, type Invitation } from "../../core/service/catalogue/schoolAdmin";
import { isRecord, json, refusal, type DemoReply } from "../http";
import type { RouteContext } from "../routes/route";
import type { DemoMembership } from "../world/types";
import type { DemoWorld } from "../world/world";
import { asAdmin, holds } from "./access";
import { keepsAnAdmin, memberRecord, mfaRequiredFor, peopleOf, type AuditEntry } from "./state";
import { expectedRevisionOf, revisionConflict } from "../revision";

const INVITATION_DAYS = 7;
const DAY = 24 * 3600000;
const NAME_MAX = 120;

function target(world: DemoWorld, caller: DemoMembership, membershipId: string | undefined) {
  return world.data.memberships.find(
    (m) => m.membershipId === membershipId && m.schoolId === caller.schoolId,
  );
}

function trimmed(value: unknown): string | null {
  return typeof value === "string" ? value.trim() : null;
}

function idList(value: unknown): string[] | null {
  if (value === undefined) return [];
  return Array.isArray(value) && value.every((entry) => typeof entry === "string")
    ? [...new Set(value as string[])]
    : null;
}

// Every change to a member raises its revision and is recorded with who made it and why.
function changed(
  world: DemoWorld,
  caller: DemoMembership,
  subject: DemoMembership,
  action: AuditEntry["action"],
  reason: string,
): DemoReply {
  subject.revision += 1;
  peopleOf(world).audit.push({
    at: world.iso(),
    byMembershipId: caller.membershipId,
    membershipId: subject.membershipId,
    action,
    reason,
  });
  return json(200, memberRecord(world, subject));
}

// A student's record is the students' manager's; everyone else's is the staff manager's.
function mayChange(caller: DemoMembership, subject: DemoMembership): boolean {
  return holds(caller, subject.role === "student" ? "students.manage" : "members.manage");
}

function invite({ world, body }: RouteContext, caller: DemoMembership): DemoReply {
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["recipientEmail", "displayName"]);
  const email = trimmed(body.recipientEmail);
  const name = trimmed(body.displayName);
  const capabilities = idList(body.capabilities);
  const classroomIds = idList(body.classroomIds);
  const bad: string[] = [];
  if (email === null || !/^[^\s@]+@[^\s@]+$/.test(email)) bad.push("recipientEmail");
  if (name === null || name === "" || name.length > NAME_MAX) bad.push("displayName");
  if (body.role !== "teacher" && body.role !== "school_admin") bad.push("role");
  if (capabilities === null || capabilities.some((c) => !isCapability(c))) bad.push("capabilities");
  if (
    classroomIds === null ||
    classroomIds.some((id) => !world.data.classrooms.some((c) => c.id === id))
  )
    bad.push("classroomIds");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  const role = body.role as Invitation["role"];
  // Administrators who hold "school.admin" invite further administrators; one who only
  // manages staff is pointed at them.
  if (role === "school_admin" && !holds(caller, "school.admin"))
    return keepsAnAdmin(world, caller)
      ? refusal(409, "SCHOOL_ADMIN_EXISTS")
      : refusal(403, "PERMISSION_DENIED");
  const people = peopleOf(world);
  const address = email!.toLowerCase();
  // The newest invitation is the one whose link works.
  for (const earlier of people.invitations) {
    if (earlier.status === "open" && earlier.recipientEmail.toLowerCase() === address)
      earlier.status = "revoked";
  }
  const invitation: Invitation = {
    id: world.newId("inv"),
    recipientEmail: email!,
    displayName: name!,
    role,
    classroomIds: classroomIds!,
    capabilities: capabilities!,
    status: "open",
    expiresAt: world.iso(world.now() + INVITATION_DAYS * DAY),
  };
  people.invitations.unshift(invitation);
  return json(201, { invitation: structuredClone(invitation) });
}

function revoke({ world, params }: RouteContext): DemoReply {
  const invitation = peopleOf(world).invitations.find((i) => i.id === params.invitationId);
  if (!invitation) return refusal(404, "NOT_FOUND");
  if (invitation.status !== "open") return refusal(409, "INVITATION_NOT_OPEN");
  invitation.status = "revoked";
  return json(200, structuredClone(invitation));
}

function setStatus({ world, params, body }: RouteContext, caller: DemoMembership): DemoReply {
  const subject = target(world, caller, params.membershipId);
  if (!subject) return refusal(404, "NOT_FOUND");
  if (!mayChange(caller, subject)) return refusal(403, "PERMISSION_DENIED");
  if (subject === caller) return refusal(409, "SELF_STATUS_CHANGE");
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["status", "reason"]);
  const reason = trimmed(body.reason) ?? "";
  const expected = expectedRevisionOf(body);
  const bad: string[] = [];
  if (body.status !== "active" && body.status !== "suspended") bad.push("status");
  if (reason.length < STATUS_REASON_MIN || reason.length > REASON_MAX) bad.push("reason");
  if (expected === null) bad.push("expectedRevision");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  if (expected !== subject.revision) return revisionConflict();
  if (body.status === "suspended") {
    if (subject.status !== "active") return refusal(409, "MEMBER_NOT_ACTIVE");
    if (subject.role === "school_admin" && !keepsAnAdmin(world, subject))
      return refusal(409, "LAST_ACTIVE_ADMIN");
    subject.status = "suspended";
  } else {
    if (subject.status === "active") return json(200, memberRecord(world, subject));
    if (subject.deactivatedBy === "privacy_deletion") return refusal(409, "ACCOUNT_DELETED");
    subject.status = "active";
    delete subject.deactivatedBy;
  }
  return changed(
    world,
    caller,
    subject,
    subject.status === "active" ? "reactivate" : "suspend",
    reason,
  );
}

function changeRole({ world, params, body }: RouteContext, caller: DemoMembership): DemoReply {
  const subject = target(world, caller, params.membershipId);
  if (!subject) return refusal(404, "NOT_FOUND");
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["role", "reason"]);
  const reason = trimmed(body.reason) ?? "";
  const expected = expectedRevisionOf(body);
  const bad: string[] = [];
  if (body.role !== "teacher" && body.role !== "student") bad.push("role");
  if (reason === "" || reason.length > REASON_MAX) bad.push("reason");
  if (expected === null) bad.push("expectedRevision");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  if (expected !== subject.revision) return revisionConflict();
  if (body.role === subject.role) return refusal(409, "ROLE_UNCHANGED");
  if (subject === caller || subject.status !== "active" || subject.role === "school_admin")
    return refusal(409, "ROLE_CHANGE_NOT_ALLOWED");
  if (body.role === "student") {
    // Teaching access ends at once: no capabilities, no classes to teach.
    for (const room of world.data.classrooms) {
      room.teacherMembershipIds = room.teacherMembershipIds.filter(
        (id) => id !== subject.membershipId,
      );
    }
    subject.role = "student";
    subject.capabilities = [];
  } else {
    subject.role = "teacher";
    subject.capabilities = [];
    subject.classroomIds = [];
    subject.rollNumber = null;
  }
  subject.mfaRequired = mfaRequiredFor(world, subject);
  return changed(world, caller, subject, "role", reason);
}

function setCapabilities({ world, params, body }: RouteContext, caller: DemoMembership): DemoReply {
  const subject = target(world, caller, params.membershipId);
  if (!subject) return refusal(404, "NOT_FOUND");
  if (subject === caller) return refusal(409, "SELF_CAPABILITY_CHANGE");
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["capabilities", "reason"]);
  const reason = trimmed(body.reason) ?? "";
  const expected = expectedRevisionOf(body);
  const list = body.capabilities;
  const bad: string[] = [];
  const valid =
    Array.isArray(list) &&
    list.every((c) => typeof c === "string" && isCapability(c)) &&
    new Set(list).size === list.length;
  if (!valid || subject.role === "student") bad.push("capabilities");
  if (reason === "" || reason.length > REASON_MAX) bad.push("reason");
  if (expected === null) bad.push("expectedRevision");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  if (expected !== subject.revision) return revisionConflict();
  if (subject.status !== "active") return refusal(409, "MEMBER_NOT_ACTIVE");
  const next = list as string[];
  const touchesAdmin =
    next.includes("school.admin") !== subject.capabilities.includes("school.admin");
  if (touchesAdmin && !holds(caller, "school.admin")) return refusal(403, "PERMISSION_DENIED");
  if (
    subject.role === "school_admin" &&
    subject.capabilities.includes("school.admin") &&
    !next.includes("school.admin") &&
    !keepsAnAdmin(world, subject)
  )
    return refusal(409, "LAST_ACTIVE_ADMIN");
  subject.capabilities = [...next];
  subject.mfaRequired = mfaRequiredFor(world, subject);
  return changed(world, caller, subject, "capabilities", reason);
}

// Administrators read the school's people; changing them needs the capability for whom.
export const members = asAdmin([], ({ world }, caller) =>
  json(200, {
    members: world.data.memberships
      .filter((m) => m.schoolId === caller.schoolId)
      .map((m) => memberRecord(world, m)),
  }),
);
export const invitations = asAdmin([], ({ world }) =>
  json(200, { invitations: structuredClone(peopleOf(world).invitations) }),
);
export const issueInvitation = asAdmin(["members.manage"], invite);
export const revokeInvitation = asAdmin(["members.manage"], revoke);
export const setMemberStatus = asAdmin([], setStatus);
export const changeMemberRole = asAdmin(["members.manage", "students.manage"], changeRole);
export const changeCapabilities = asAdmin(["members.manage"], setCapabilities);
