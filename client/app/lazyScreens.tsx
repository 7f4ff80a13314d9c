import { lazy, Suspense } from "react";
import type { ComponentType } from "react";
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
 * are known up front; the module is fetched once, and again after a failed fetch.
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
  const table: Record<string, ComponentType<ScreenProps>> = {};
  for (const name of names) {
    const Screen = lazy(async () => ({ default: (await loadOnce())[name] ?? Placeholder }));
    table[name] = function LazyScreen(props: ScreenProps) {
      return (
        <Suspense fallback={<Loading />}>
          <Screen {...props} />
        </Suspense>
      );
    };
  }
  return table;
}
