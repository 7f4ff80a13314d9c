import { refusal } from "../http";
import { memberOf, type DemoOperation, type RouteContext } from "../routes/route";
import type { DemoMembership } from "../world/types";

export type AdminCapability = "school.admin" | "members.manage" | "students.manage";

// Only school administrators reach the administration operations; a teacher granted a management
// capability still gets 403, as a student does.
export function isAdmin(member: DemoMembership): boolean {
  return member.role === "school_admin" && member.status === "active";
}

export function holds(member: DemoMembership, capability: AdminCapability): boolean {
  return isAdmin(member) && member.capabilities.includes(capability);
}

/** Runs the operation for a school administrator holding every capability named. */
export function asAdmin(
  capabilities: readonly AdminCapability[],
  run: (ctx: RouteContext, caller: DemoMembership) => ReturnType<DemoOperation>,
): DemoOperation {
  return (ctx) => {
    const caller = memberOf(ctx);
    if (!isAdmin(caller) || !capabilities.every((name) => holds(caller, name)))
      return refusal(403, "PERMISSION_DENIED");
    return run(ctx, caller);
  };
}
