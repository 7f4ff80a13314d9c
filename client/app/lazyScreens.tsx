import { lazy, Suspense } from "react";
import type { ComponentType, LazyExoticComponent } from "react";
import { useMember } from "../core/frame/member";
import { RoutePlaceholder } from "../core/frame/RouteScreen";
import type { ScreenProps, ScreenTable } from "../core/frame/RouteScreen";

function Placeholder({ route }: ScreenProps) {
  return <RoutePlaceholder member={useMember()} route={route} />;
}

function Loading() {
  return <div className="vx-page" aria-busy="true" data-testid="screen-loading" />;
}

/**
 * A role's screens loaded on first use, so the start-up script carries no role code. The names
 * are known up front; the module is fetched once, and again after a failed fetch: the screen's
 * error notice offers "Try again", which mounts the screen afresh and so fetches again.
 */
export function lazyScreens(
  names: Iterable<string>,
  load: () => Promise<ScreenTable>,
): ScreenTable {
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
  const table: Record<string, ComponentType<ScreenProps>> = {};
  for (const name of names) {
    table[name] = function LazyScreen(props: ScreenProps) {
      const Screen = screenFor(name);
      return (
        <Suspense fallback={<Loading />}>
          <Screen {...props} />
        </Suspense>
      );
    };
  }
  return table;
}
