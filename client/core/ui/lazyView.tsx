import { createElement, lazy, Suspense } from "react";
import type { ComponentType, LazyExoticComponent, ReactNode } from "react";

function Loading() {
  return <div className="vx-page" aria-busy="true" data-testid="screen-loading" />;
}

/** A view fetched when it first mounts, or earlier by `preload`. */
export type LazyView<P extends object> = ComponentType<P> & {
  /** Starts the fetch without showing anything, for a view that is likely to come next. */
  preload(): void;
};

/**
 * A view whose code is fetched when it first mounts. A failed fetch is fetched again the next
 * time the view mounts (React keeps a lazy component's failure for good, so a failed one is
 * replaced): an error notice's "Try again" mounts it afresh.
 */
export function lazyView<P extends object>(
  load: () => Promise<ComponentType<P>>,
  fallback: ReactNode = <Loading />,
): LazyView<P> {
  let fetching: Promise<ComponentType<P>> | null = null;
  const made = new Map<"view", LazyExoticComponent<ComponentType<P>>>();
  const fetchOnce = () =>
    (fetching ??= load().catch((error: unknown) => {
      fetching = null;
      made.clear();
      throw error;
    }));
  const current = () => {
    let view = made.get("view");
    if (!view) {
      view = lazy(async () => ({ default: await fetchOnce() }));
      made.set("view", view);
    }
    return view;
  };
  const View = function LazyView(props: P) {
    // The lazy component is made once per fetch, outside any render's own state.
    return <Suspense fallback={fallback}>{createElement(current(), props)}</Suspense>;
  };
  return Object.assign(View, { preload: () => void fetchOnce().catch(() => undefined) });
}
