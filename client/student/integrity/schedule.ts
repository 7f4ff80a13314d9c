import type { LabEventOutbox } from "./outbox";

export const labDeliveryIntervalMs = 15000;

export interface LabDeliverySchedule {
  outbox: Pick<LabEventOutbox, "flush">;
  connectivity: { subscribe(listener: (online: boolean) => void): () => void };
  intervalMs?: number;
}

/**
 * Delivers at once, whenever the device comes online and then every 15 seconds, whether or not
 * a test is open; answers the function that stops it. A pass still inside its backoff stops at
 * once, so none of these triggers bypasses it.
 */
export function scheduleLabDelivery({
  outbox,
  connectivity,
  intervalMs = labDeliveryIntervalMs,
}: LabDeliverySchedule): () => void {
  const deliver = () => {
    void outbox.flush().catch(() => undefined);
  };
  deliver();
  const stopListening = connectivity.subscribe((online) => {
    if (online) deliver();
  });
  const timer = setInterval(deliver, intervalMs);
  return () => {
    clearInterval(timer);
    stopListening();
  };
}
