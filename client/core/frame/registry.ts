import type { ComponentType } from "react";
import type { MessageKey } from "../i18n/catalog";
import { canAuthor } from "./member";
import type { Member, Role } from "./member";
import { HOME } from "./routes";
import type { KnownRoute, Navigate, NoParams, Route, RouteName, RouteParamValue } from "./routes";

/** What the frame hands a screen. */
export interface ScreenProps<R extends Route = Route> {
  route: R;
  navigate: Navigate;
  /** Where the screen's back button leads, from its descriptor's `parent`. */
  parent?: KnownRoute;
}

/**
 * The props of the screen of route `N`: its parameters typed as its descriptor declares them,
 * since the frame opens no route whose parameters the descriptor refuses.
 */
export type ScreenPropsOf<N extends RouteName> = ScreenProps<KnownRoute<N>>;

export type NavGroup = "people" | "classes" | "marking" | "marks" | "bank" | "setup" | "more";

export const NAV_GROUPS: readonly { id: NavGroup; labelKey: MessageKey }[] = [
  { id: "people", labelKey: "admin.navigation.group.people" },
  { id: "classes", labelKey: "admin.navigation.group.classes" },
  { id: "marking", labelKey: "admin.navigation.group.marking" },
  { id: "marks", labelKey: "admin.navigation.group.marks" },
  { id: "bank", labelKey: "admin.navigation.group.bank" },
  { id: "setup", labelKey: "admin.navigation.group.setup" },
  { id: "more", labelKey: "mobile.tabs.more" },
];

type ParamKind = "string" | "number" | "boolean";

/** A route's parameters by name; a trailing "?" marks one the route may go without. */
export type ParamSpec = Readonly<Record<string, ParamKind | `${ParamKind}?`>>;

type KindType<K> = K extends "string" | "string?"
  ? string
  : K extends "number" | "number?"
    ? number
    : boolean;
type OptionalNames<S> = { [N in keyof S]: S[N] extends `${string}?` ? N : never }[keyof S];

/** The parameter values a spec describes. */
export type ParamsOf<S extends ParamSpec> = {
  -readonly [N in Exclude<keyof S, OptionalNames<S>>]: KindType<S[N]>;
} & { -readonly [N in OptionalNames<S>]?: KindType<S[N]> };

/**
 * One destination of a role, carrying everything the frame, the palette and the keyboard need
 * to know of it. Descriptors are plain data the start-up script carries; the screen behind one is
 * usually fetched on first use.
 */
export interface RouteDescriptor<S extends ParamSpec = ParamSpec, N extends string = string> {
  readonly name: N;
  /** Names the destination in the sidebar, the palette and a placeholder. */
  readonly labelKey: MessageKey;
  /** A destination of the sidebar and palette; detail routes have none. */
  readonly entry?: { readonly shortcut?: string; readonly group?: NavGroup };
  /** The sidebar entry a detail route counts as when the current entry is marked. */
  readonly within?: string;
  /** The destination the screen's back button opens, given the parameters both declare. */
  readonly parent?: string;
  /** Authoring destinations: hidden from members who cannot author, refused if reached. */
  readonly capability?: "authoring";
  readonly params?: S;
  /** Routes that take the whole window, without sidebar, top bar or shortcuts. */
  readonly fullWindow?: (route: Route) => boolean;
  /** Without one the route shows a placeholder naming the destination. */
  readonly screen?: ComponentType<ScreenProps>;
}

/** Each role's destinations in the order the sidebar and the palette list them. */
export type RouteRegistry = Readonly<Record<Role, readonly RouteDescriptor[]>>;

export const NO_ROUTES: RouteRegistry = { student: [], teacher: [], school_admin: [] };

/** Keeps a descriptor's name and parameter spec as its type, for the route map and `paramsOf`. */
export function defineRoute<const N extends string, const S extends ParamSpec = NoParams>(
  descriptor: RouteDescriptor<S, N>,
): RouteDescriptor<S, N> {
  return descriptor;
}

/**
 * The parameters of each destination in a role's list, by name: what a role merges into
 * `RouteParams`. A descriptor whose name is not a literal (a borrowed one) adds nothing.
 */
export type RouteMapOf<T extends readonly RouteDescriptor[]> = {
  [D in T[number] as string extends D["name"] ? never : D["name"]]: D extends RouteDescriptor<
    infer S,
    string
  >
    ? ParamsOf<S>
    : never;
};

/** A route to the descriptor's destination, with exactly the parameters it declares. */
export function routeTo<S extends ParamSpec>(
  descriptor: RouteDescriptor<S>,
  ...params: keyof S extends never ? [] : [ParamsOf<S>]
): Route {
  const [values] = params;
  if (!values) return { name: descriptor.name };
  const kept: Record<string, RouteParamValue> = {};
  for (const [key, value] of Object.entries(values as Record<string, unknown>)) {
    if (value !== undefined) kept[key] = value as RouteParamValue;
  }
  return { name: descriptor.name, params: kept };
}

/** The route's parameters as the descriptor declares them; null when one is missing or wrong. */
export function paramsOf<S extends ParamSpec>(
  descriptor: RouteDescriptor<S>,
  route: Route,
): ParamsOf<S> | null {
  if (route.name !== descriptor.name) return null;
  const given = route.params ?? {};
  const read: Record<string, RouteParamValue> = {};
  for (const [key, kind] of Object.entries(descriptor.params ?? {})) {
    const value = given[key];
    const optional = kind.endsWith("?");
    if (value === undefined) {
      if (optional) continue;
      return null;
    }
    if (typeof value !== kind.replace("?", "")) return null;
    read[key] = value;
  }
  return read as ParamsOf<S>;
}

export function descriptorOf(
  routes: readonly RouteDescriptor[],
  name: string,
): RouteDescriptor | undefined {
  return routes.find((descriptor) => descriptor.name === name);
}

/**
 * The route as the role can open it: a name the role does not have, or parameters its
 * descriptor does not accept, open home.
 */
export function resolveRoute(routes: readonly RouteDescriptor[], route: Route): Route {
  const descriptor = descriptorOf(routes, route.name);
  return descriptor && paramsOf(descriptor, route) ? route : HOME;
}

/**
 * Where the route's back button leads: its descriptor's parent, given the parameters of this
 * route that the parent declares; home for a route without one.
 */
export function parentRoute(routes: readonly RouteDescriptor[], route: Route): KnownRoute {
  const parent = descriptorOf(routes, descriptorOf(routes, route.name)?.parent ?? "");
  if (!parent) return HOME;
  const carried: Record<string, RouteParamValue> = {};
  for (const key of Object.keys(parent.params ?? {})) {
    const value = route.params?.[key];
    if (value !== undefined) carried[key] = value;
  }
  const found: Route = Object.keys(carried).length
    ? { name: parent.name, params: carried }
    : { name: parent.name };
  return paramsOf(parent, found) ? (found as KnownRoute) : HOME;
}

/** The name of the sidebar entry that stands for this route. */
export function entryRouteOf(routes: readonly RouteDescriptor[], name: string): string {
  return descriptorOf(routes, name)?.within ?? name;
}

/** The catalogue key that names a destination. */
export function routeLabelKey(routes: readonly RouteDescriptor[], name: string): MessageKey {
  return descriptorOf(routes, name)?.labelKey ?? "desktop.nav.home";
}

/** Whether the member may see and open the destination. */
export function mayOpen(member: Member, descriptor: RouteDescriptor): boolean {
  return descriptor.capability !== "authoring" || canAuthor(member);
}

/** Whether the route takes the whole window. */
export function isFullWindow(routes: readonly RouteDescriptor[], route: Route): boolean {
  return descriptorOf(routes, route.name)?.fullWindow?.(route) ?? false;
}
