import type { ComponentType } from "react";
import { lazyView } from "../ui/lazyView";
import { useOptionalFrame } from "./frameContext";
import { routeLabelKey } from "./registry";
import type { ScreenProps } from "./registry";
import { RoutePlaceholder, screenOf } from "./RouteScreen";
import type { ScreenTable } from "./RouteScreen";

function Placeholder({ route }: ScreenProps) {
  const routes = useOptionalFrame()?.routes ?? [];
  return <RoutePlaceholder route={route} labelKey={routeLabelKey(routes, route.name)} />;
}

/**
 * A module of screens loaded on first use, so the start-up script carries none of its code:
 * `screens(name)` is the screen of one route. The module is fetched once, and again after a
 * failed fetch.
 */
export function lazyScreens(
  load: () => Promise<ScreenTable>,
): (name: string) => ComponentType<ScreenProps> {
  let pending: Promise<ScreenTable> | null = null;
  const loadOnce = () =>
    (pending ??= load().catch((error: unknown) => {
      pending = null;
      throw error;
    }));
  return (name) => lazyView(async () => screenOf(await loadOnce(), name) ?? Placeholder);
}
