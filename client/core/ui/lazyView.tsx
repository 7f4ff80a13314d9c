import { createElement, useEffect, useState } from "react";
import type { ComponentType, ReactNode } from "react";

function Loading() {
  return <div className="vx-page" aria-busy="true" data-testid="screen-loading" />;
}

/** A view fetched when it first mounts, or earlier by `preload`. */
export type LazyView<P extends object> = ComponentType<P> & {
  /** Starts the fetch without showing anything, for a view that is likely to come next. */
  preload(): void;
};

/**
 * A view whose code is fetched when it first mounts; until it arrives the fallback shows. Once
 * fetched it renders at once. A failed fetch throws to the nearest error boundary, and is fetched
 * again when the view mounts afresh (the boundary's "Try again").
 *
 * It waits in its own state rather than suspending: React holds back content that replaces a
 * suspense fallback for up to 300 ms, which a view that arrives in a few would pay every time.
 */
export function lazyView<P extends object>(
  load: () => Promise<ComponentType<P>>,
  fallback: ReactNode = <Loading />,
): LazyView<P> {
  let fetching: Promise<ComponentType<P>> | null = null;
  let arrived: ComponentType<P> | null = null;
  const fetchOnce = () =>
    (fetching ??= load().then(
      (view) => (arrived = view),
      (error: unknown) => {
        fetching = null;
        throw error;
      },
    ));
  function LazyView(props: P) {
    const [view, setView] = useState<{ loaded: ComponentType<P> | null; failed?: unknown }>(() => ({
      loaded: arrived,
    }));
    useEffect(() => {
      if (view.loaded || view.failed !== undefined) return;
      let live = true;
      fetchOnce().then(
        (loaded) => live && setView({ loaded }),
        (failed: unknown) => live && setView({ loaded: null, failed: failed ?? "failed" }),
      );
      return () => {
        live = false;
      };
    }, [view]);
    if (view.failed !== undefined) throw view.failed;
    return view.loaded ? createElement(view.loaded, props) : fallback;
  }
  return Object.assign(LazyView, { preload: () => void fetchOnce().catch(() => undefined) });
}
