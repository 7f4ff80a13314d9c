import { createContext, useContext } from "react";
import type { ReactNode } from "react";
import { MemberScopeContext, memberScopeOf } from "../ui/memberScope";

export type Role = "student" | "teacher" | "school_admin";

/** The active membership: one school and one role. */
export interface Member {
  membershipId: string;
  schoolId: string;
  schoolName: string;
  role: Role;
  capabilities: readonly string[];
}

const MemberContext = createContext<Member | null>(null);

/** Publishes the member and the scope that school-scoped reads and actions follow. */
export function MemberProvider({ member, children }: { member: Member; children?: ReactNode }) {
  return (
    <MemberContext.Provider value={member}>
      <MemberScopeContext.Provider value={memberScopeOf(member)}>
        {children}
      </MemberScopeContext.Provider>
    </MemberContext.Provider>
  );
}

/** The active member; screens inside the frame only. */
export function useMember(): Member {
  const member = useContext(MemberContext);
  if (!member) throw new Error("MemberProvider missing");
  return member;
}

/** The active member, or null outside the frame (for parts shared with other screens). */
export function useOptionalMember(): Member | null {
  return useContext(MemberContext);
}

export function hasCapability(member: Member, capability: string): boolean {
  return member.capabilities.includes(capability);
}

/** Authoring screens and commands: school admins, or members who author or administer. */
export function canAuthor(member: Member): boolean {
  return (
    member.role === "school_admin" ||
    hasCapability(member, "content.author") ||
    hasCapability(member, "school.admin")
  );
}
