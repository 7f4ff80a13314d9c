import type { SessionDeps } from "./sessionTypes";

export const OUTBOX_INTERVAL_MS = 15000;

/**
 * Sends the lab mode outbox while a member is signed in: at once, on every return online and
 * on every interval. Returns the stop.
 */
export function startLabDelivery(
  { labOutbox, connectivity }: Pick<SessionDeps["deps"], "labOutbox" | "connectivity">,
  intervalMs: number,
): () => void {
  const deliver = () => {
    void Promise.resolve()
      .then(() => labOutbox.flush())
      .catch(() => undefined);
  };
  deliver();
  const stopConnectivity = connectivity.subscribe((online) => {
    if (online) deliver();
  });
  const timer = setInterval(deliver, intervalMs);
  return () => {
    clearInterval(timer);
    stopConnectivity();
  };
}
