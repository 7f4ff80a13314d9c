import { lazy, Suspense } from "react";
import type { ComponentType, LazyExoticComponent } from "react";
import { useOptionalFrame } from "./frameContext";
import { routeLabelKey } from "./registry";
import type { ScreenProps } from "./registry";
import { RoutePlaceholder } from "./RouteScreen";
import type { ScreenTable } from "./RouteScreen";

function Placeholder({ route }: ScreenProps) {
  const routes = useOptionalFrame()?.routes ?? [];
  return <RoutePlaceholder route={route} labelKey={routeLabelKey(routes, route.name)} />;
}

function Loading() {
  return <div className="vx-page" aria-busy="true" data-testid="screen-loading" />;
}

/**
 * A view whose code is fetched when it first mounts. A failed fetch is fetched again the next
 * time the view mounts (React keeps a lazy component's failure for good, so a failed one is
 * replaced): the error notice's "Try again" mounts it afresh.
 */
export function lazyView<P extends object>(
  load: () => Promise<ComponentType<P>>,
): ComponentType<P> {
  let made: LazyExoticComponent<ComponentType<P>> | null = null;
  const current = () =>
    (made ??= lazy(async () => {
      try {
        return { default: await load() };
      } catch (error) {
        made = null;
        throw error;
      }
    }));
  return function LazyView(props: P) {
    const View = current();
    return (
      <Suspense fallback={<Loading />}>
        <View {...props} />
      </Suspense>
    );
  };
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
  return (name) => lazyView(async () => (await loadOnce())[name] ?? Placeholder);
}
