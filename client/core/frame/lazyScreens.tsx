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
 * A module of screens loaded on first use, so the start-up script carries none of its code:
 * `screens(name)` is the screen of one route. The module is fetched once, and again after a
 * failed fetch: the screen's error notice offers "Try again", which mounts the screen afresh and
 * so fetches again.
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
  // React keeps a lazy component's failure for good, so a failed one is replaced.
  const made = new Map<string, LazyExoticComponent<ComponentType<ScreenProps>>>();
  const screenFor = (name: string) => {
    let screen = made.get(name);
    if (!screen) {
      screen = lazy(async () => {
        try {
          return { default: (await loadOnce())[name] ?? Placeholder };
        } catch (error) {
          made.delete(name);
          throw error;
        }
      });
      made.set(name, screen);
    }
    return screen;
  };
  return (name) =>
    function LazyScreen(props: ScreenProps) {
      const Screen = screenFor(name);
      return (
        <Suspense fallback={<Loading />}>
          <Screen {...props} />
        </Suspense>
      );
    };
}
