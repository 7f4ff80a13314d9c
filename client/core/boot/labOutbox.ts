import type { LabOutbox } from "./appDeps";

/**
 * Stands in until the integrity monitor brings the real outbox: it keeps nothing and delivers
 * nothing, so callers can already flush it at the points where the real one must run.
 * TODO(integrity monitor): replace with the stored, retrying outbox over `labEvents`.
 */
export function createInertLabOutbox(): LabOutbox {
  return {
    add: async () => undefined,
    pending: async () => 0,
    flush: async () => undefined,
  };
}
