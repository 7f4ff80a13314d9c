export type RouteParamValue = string | number | boolean;

/** A destination as the frame holds it: a screen name and that screen's parameters. */
export interface Route {
  name: string;
  params?: Readonly<Record<string, RouteParamValue>>;
}

/**
 * Every destination's parameters by route name. Core names only its own; each role adds its
 * destinations where it declares them, by merging into this interface from its registry.
 */
export interface RouteParams {
  home: NoParams;
}

export type NoParams = Record<never, never>;

export type RouteName = keyof RouteParams;

type RouteWith<N extends RouteName, P> = [keyof P] extends [never]
  ? { name: N; params?: NoParams }
  : NoParams extends P
    ? { name: N; params?: Readonly<P> }
    : { name: N; params: Readonly<P> };

/** A destination some role has, with the parameters it declares; a route to `N` when given. */
export type KnownRoute<N extends RouteName = RouteName> = {
  [K in N]: RouteWith<K, RouteParams[K]>;
}[N];

/** The destinations that need no parameter, which a link can name alone. */
export type PlainRouteName = {
  [N in RouteName]: NoParams extends RouteParams[N] ? N : never;
}[RouteName];

/** The route to a destination that needs no parameter. */
export function routeNamed(name: PlainRouteName): KnownRoute {
  return { name } as KnownRoute;
}

/** Opens a destination; a name no role has, or a parameter missing, does not compile. */
export type Navigate = (route: KnownRoute) => void;

export const HOME: KnownRoute<"home"> = { name: "home" };

/**
 * A destination read from outside the code (a notification, a link, a restored session). The
 * frame opens home for a name the role lacks or parameters its descriptor does not accept.
 */
export function outsideRoute(route: Route): KnownRoute {
  return route as KnownRoute;
}

export function sameRoute(a: Route, b: Route): boolean {
  if (a.name !== b.name) return false;
  const left = a.params ?? {};
  const right = b.params ?? {};
  const keys = Object.keys(left);
  return keys.length === Object.keys(right).length && keys.every((key) => left[key] === right[key]);
}
