import type { DemoReply } from "../http";
import type { DemoMembership } from "../world/types";
import type { Caller, DemoWorld } from "../world/world";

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

export interface Route {
  method: "GET" | "POST" | "PUT" | "PATCH" | "DELETE";
  path: string;
  run(ctx: RouteContext): DemoReply | Promise<DemoReply>;
}

export interface CompiledRoute extends Route {
  pattern: RegExp;
  names: string[];
}

export function compile(route: Route): CompiledRoute {
  const names: string[] = [];
  const source = route.path
    .replace(/[.*+?^$()|[\]\\]/g, "\\$&")
    .replace(/\{(\w+)\}/g, (_m, name: string) => {
      names.push(name);
      return "([^/]+)";
    });
  return { ...route, pattern: new RegExp(`^${source}$`), names };
}

export function match(
  route: CompiledRoute,
  method: string,
  path: string,
): Record<string, string> | null {
  if (route.method !== method) return null;
  const m = route.pattern.exec(path);
  if (!m) return null;
  const params: Record<string, string> = {};
  for (let i = 0; i < route.names.length; i += 1) {
    try {
      params[route.names[i]!] = decodeURIComponent(m[i + 1]!);
    } catch {
      return null;
    }
  }
  return params;
}

// School-scoped routes always run with the caller's membership in that school.
export function memberOf(ctx: RouteContext): DemoMembership {
  if (ctx.member === null) throw new Error("school route without a member");
  return ctx.member;
}
