import {
  CAPABILITIES_NEEDING_MFA,
  type Invitation,
  type Member,
} from "../../core/service/catalogue/schoolAdmin";
import { digest } from "../bank/hash";
import type { DemoMembership } from "../world/types";
import type { DemoWorld } from "../world/world";

export interface AuditEntry {
  at: string;
  byMembershipId: string;
  membershipId: string;
  action: "suspend" | "reactivate" | "role" | "capabilities";
  reason: string;
}

export interface PeopleState {
  invitations: Invitation[];
  // What the reasons are for: every status, role and capability change with who made it.
  audit: AuditEntry[];
}

/** The school's invitations and the record of changes to its people; seeded on first use. */
export function peopleOf(world: DemoWorld): PeopleState {
  return world.area("people", () => ({ invitations: [], audit: [] }));
}

export function mfaRequiredFor(world: DemoWorld, membership: DemoMembership): boolean {
  if (membership.role === "student") return false;
  return (
    world.data.settings.staffMfaPolicy === "all_staff" ||
    membership.capabilities.some((name) => CAPABILITIES_NEEDING_MFA.has(name))
  );
}

/** A membership as the members list shows it. */
export function memberRecord(world: DemoWorld, membership: DemoMembership): Member {
  const account = world.accountOf(membership);
  return {
    membershipId: membership.membershipId,
    appUserId: membership.appUserId,
    displayName: account.displayName,
    username: account.username,
    role: membership.role,
    status: membership.status,
    capabilities: [...membership.capabilities],
    mfaRequired: membership.mfaRequired,
    revision: membership.revision,
    reactivatable:
      membership.status === "deactivated" && membership.deactivatedBy !== "privacy_deletion",
  };
}

// The school must keep someone active who can administer it.
export function keepsAnAdmin(world: DemoWorld, without: DemoMembership): boolean {
  return world.data.memberships.some(
    (m) =>
      m !== without &&
      m.schoolId === without.schoolId &&
      m.role === "school_admin" &&
      m.status === "active" &&
      m.capabilities.includes("school.admin"),
  );
}

/**
 * What a completed deletion leaves of a person: a name and a user name that say nothing about
 * them, the same wherever the account is shown (people, rosters, marks).
 */
export function anonymise(world: DemoWorld, membership: DemoMembership): void {
  const account = world.accountOf(membership);
  const taken = new Set(world.data.accounts.filter((a) => a !== account).map((a) => a.username));
  const hash = digest(membership.membershipId);
  let length = 4;
  while (taken.has(`former.${hash.slice(0, length)}`) && length < hash.length) length += 1;
  const tag = hash.slice(0, length);
  account.displayName = `Former student ${tag}`;
  account.username = `former.${tag}`;
}
