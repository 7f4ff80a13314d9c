import { useEffect, useRef } from "react";
import type { Connectivity } from "./appDeps";
import type { SessionState } from "./sessionTypes";

export const firstRetryMs = 2000;
export const longestRetryMs = 60000;

/** The wait before the next try, after this many tries found the service out of reach. */
export function offlineRetryDelay(tries: number): number {
  return Math.min(longestRetryMs, firstRetryMs * 2 ** tries);
}

// Checks stopped because the service could not be reached run again by themselves: at once when
// the connection comes back, and meanwhile on a timer that backs off. A lab computer restarted
// during an outage so goes back into the open test with nobody pressing "Try again", also from
// the test a role went on with offline meanwhile.
export function useOfflineRetry(
  state: SessionState,
  connectivity: Connectivity,
  retry: () => void,
): void {
  const tries = useRef(0);
  const unreachable = (state.kind === "error" && state.code === null) || state.kind === "offline";
  useEffect(() => {
    if (!unreachable) {
      // The checks running again keep the count; any other outcome ends the outage.
      if (state.kind !== "boot") tries.current = 0;
      return;
    }
    const timer = setTimeout(retry, offlineRetryDelay(tries.current));
    tries.current += 1;
    const unsubscribe = connectivity.subscribe((online) => {
      if (online) retry();
    });
    return () => {
      clearTimeout(timer);
      unsubscribe();
    };
  }, [state, unreachable, connectivity, retry]);
}
