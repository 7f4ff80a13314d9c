import { refusal, type DemoReply } from "../http";
import { holds, type AdminCapability } from "../people/access";
import { memberOf, type RouteContext } from "../routes/route";
import type { DemoMembership } from "../world/types";

export { expectedRevisionOf } from "../people/access";

type Run = (ctx: RouteContext, caller: DemoMembership) => DemoReply | Promise<DemoReply>;

/**
 * School records belong to its administrators: the profile, logo, settings, years and rollovers
 * need "school.admin"; consent and data requests, which are about students, need
 * "students.manage". Teachers and students get 403 whatever capabilities they hold.
 */
export function adminWith(capability: AdminCapability | null, run: Run) {
  return (ctx: RouteContext): DemoReply | Promise<DemoReply> => {
    const caller = memberOf(ctx);
    const allowed =
      capability === null
        ? caller.role === "school_admin" && caller.status === "active"
        : holds(caller, capability);
    return allowed ? run(ctx, caller) : refusal(403, "PERMISSION_DENIED");
  };
}

/** Any active member of the school may read it. */
export function anyMember(run: (ctx: RouteContext) => DemoReply) {
  return (ctx: RouteContext): DemoReply =>
    memberOf(ctx).status === "active" ? run(ctx) : refusal(403, "PERMISSION_DENIED");
}

/** Today's date in India, as `YYYY-MM-DD`. */
export function indiaDate(ms: number): string {
  return new Date(ms + 19800000).toISOString().slice(0, 10);
}

/** A real calendar date written `YYYY-MM-DD`. */
export function isIsoDate(value: unknown): value is string {
  if (typeof value !== "string" || !/^\d{4}-\d{2}-\d{2}$/.test(value)) return false;
  const parsed = new Date(`${value}T00:00:00Z`);
  return !Number.isNaN(parsed.getTime()) && parsed.toISOString().startsWith(value);
}

// Code points, as the service counts lengths.
export function lengthOf(text: string): number {
  return Array.from(text).length;
}

// eslint-disable-next-line no-control-regex
const CONTROL = /[\u0000-\u001f\u007f]/;

export function hasControl(text: string): boolean {
  return CONTROL.test(text);
}
