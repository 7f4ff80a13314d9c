import type { OperationName } from "../../core/service/catalogue/index";
import { refusal, type DemoReply } from "../http";
import type { DemoMembership } from "../world/types";
import type { Caller, DemoWorld } from "../world/world";

export type { OperationName } from "../../core/service/catalogue/index";

export interface RouteContext {
  world: DemoWorld;
  params: Record<string, string>;
  query: URLSearchParams;
  // The parsed JSON body; undefined when the request carried none.
  body: unknown;
  caller: Caller;
  // The caller's membership in the path's school; null for account-level operations.
  member: DemoMembership | null;
  // The origin the request came to; storage addresses the demo hands out live there.
  origin: string;
}

/** The demo's answer to one catalogue operation; its method and path are the catalogue's. */
export type DemoOperation = (ctx: RouteContext) => DemoReply | Promise<DemoReply>;

/** An area's operations, each under the name the catalogue declares it by. */
export type DemoOperations = { readonly [N in OperationName]?: DemoOperation };

// School-scoped routes always run with the caller's membership in that school.
export function memberOf(ctx: RouteContext): DemoMembership {
  if (ctx.member === null) throw new Error("school route without a member");
  return ctx.member;
}

/** A teacher or a school administrator: the school's staff, whatever their capabilities. */
export function isStaff(member: DemoMembership): boolean {
  return member.role === "teacher" || member.role === "school_admin";
}

/** An operation only a student may call, run with the caller's own membership id. */
export function studentOnly(
  run: (
    ctx: RouteContext,
    membershipId: string,
    member: DemoMembership,
  ) => DemoReply | Promise<DemoReply>,
): DemoOperation {
  return (ctx) => {
    const member = memberOf(ctx);
    return member.role === "student"
      ? run(ctx, member.membershipId, member)
      : refusal(403, "PERMISSION_DENIED");
  };
}
