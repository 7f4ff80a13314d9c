import { REASON_MAX, STATUS_REASON_MIN } from "../../core/service/catalogue/limits";
import {
  CAPABILITIES,
  CAPABILITIES_NEEDING_MFA,
  type Capability,
  type Invitation,
  type Member,
} from "../../core/service/catalogue/schoolAdmin";
import { parseTime } from "../../core/i18n/dates";

export { CAPABILITIES, type Capability };

export interface CapabilityPreview {
  added: string[];
  removed: string[];
  mfa: boolean;
}

/** What saving the edited list would change; null when it changes nothing. */
export function capabilityPreview(
  current: readonly string[],
  edited: readonly string[],
): CapabilityPreview | null {
  const added = edited.filter((name) => !current.includes(name));
  const removed = current.filter((name) => !edited.includes(name));
  if (added.length === 0 && removed.length === 0) return null;
  return { added, removed, mfa: edited.some((name) => CAPABILITIES_NEEDING_MFA.has(name)) };
}

/** Ticking adds the capability at the end; unticking removes it. */
export function toggleCapability(list: readonly string[], name: string): string[] {
  return list.includes(name) ? list.filter((entry) => entry !== name) : [...list, name];
}

export interface MemberActions {
  status: "suspend" | "reactivate" | null;
  roleTarget: "teacher" | "student" | null;
  editAccess: boolean;
}

const NO_ACTIONS: MemberActions = { status: null, roleTarget: null, editAccess: false };

/**
 * The actions a member's row offers. The signed-in member's own row offers none; an account
 * closed by a privacy deletion cannot be reactivated.
 */
export function memberActions(member: Member, ownMembershipId: string): MemberActions {
  if (member.membershipId === ownMembershipId) return NO_ACTIONS;
  const active = member.status === "active";
  const reactivatable =
    member.status === "suspended" ||
    (member.status === "deactivated" && member.reactivatable === true);
  return {
    status: active ? "suspend" : reactivatable ? "reactivate" : null,
    roleTarget: !active
      ? null
      : member.role === "teacher"
        ? "student"
        : member.role === "student"
          ? "teacher"
          : null,
    editAccess: active && member.role !== "student",
  };
}

export type InvitationShown = Invitation["status"] | "expired";

export interface InvitationView {
  shown: InvitationShown;
  action: "revoke" | "resend" | null;
}

function hasExpired(invitation: Invitation, now: number): boolean {
  const at = parseTime(invitation.expiresAt);
  return at !== null && at <= now;
}

/**
 * How an invitation shows and what it offers: an open one can be revoked until it expires, then
 * it shows as expired and can be sent again, as a revoked one can. Accepted and reserved
 * invitations offer nothing, whatever their expiry.
 */
export function invitationView(invitation: Invitation, now: number): InvitationView {
  switch (invitation.status) {
    case "open":
      return hasExpired(invitation, now)
        ? { shown: "expired", action: "resend" }
        : { shown: "open", action: "revoke" };
    case "revoked":
      return { shown: "revoked", action: "resend" };
    default:
      return { shown: invitation.status, action: null };
  }
}

/** Invitations that can still be accepted. */
export function openInvitationCount(invitations: readonly Invitation[], now: number): number {
  return invitations.filter((entry) => invitationView(entry, now).shown === "open").length;
}

/** One or more characters other than "@" and white space on each side of a single "@". */
export function isValidEmail(text: string): boolean {
  return /^[^\s@]+@[^\s@]+$/.test(text.trim());
}

export function isValidStatusReason(text: string): boolean {
  const length = text.trim().length;
  return length >= STATUS_REASON_MIN && length <= REASON_MAX;
}

export type RoleFilter = "all" | Member["role"];

export const ROLE_FILTERS: readonly RoleFilter[] = ["all", "school_admin", "teacher", "student"];

export function roleCounts(members: readonly Member[]): Record<RoleFilter, number> {
  const counts: Record<RoleFilter, number> = { all: 0, school_admin: 0, teacher: 0, student: 0 };
  for (const member of members) {
    counts.all += 1;
    if (member.role in counts) counts[member.role] += 1;
  }
  return counts;
}
