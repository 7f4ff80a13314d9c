import { createContext, useContext } from "react";

/**
 * Identifies the active school and membership. Reads and actions started under one scope drop
 * their outcomes once it changes; null outside the frame.
 */
export type MemberScope = string | null;

export const MemberScopeContext = createContext<MemberScope>(null);

export function memberScopeOf(member: { schoolId: string; membershipId: string }): MemberScope {
  return `${member.schoolId}/${member.membershipId}`;
}

export function useMemberScope(): MemberScope {
  return useContext(MemberScopeContext);
}
