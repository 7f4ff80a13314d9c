export type RouteParamValue = string | number | boolean;

/** A destination: a screen name and that screen's parameters. */
export interface Route {
  name: string;
  params?: Readonly<Record<string, RouteParamValue>>;
}

export type Navigate = (route: Route) => void;

export const HOME: Route = { name: "home" };

export function sameRoute(a: Route, b: Route): boolean {
  if (a.name !== b.name) return false;
  const left = a.params ?? {};
  const right = b.params ?? {};
  const keys = Object.keys(left);
  return keys.length === Object.keys(right).length && keys.every((key) => left[key] === right[key]);
}
