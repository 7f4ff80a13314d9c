import type { KeyValueStore } from "../../core/store";
import { bounded, storeTimeoutMs, type StoreOutcome } from "../sync/store";

export type LabStore = Pick<KeyValueStore, "get" | "set">;

export interface StoreCalls {
  /** Fails when the store refused or did not answer in time. */
  read(key: string): Promise<StoreOutcome<string | null>>;
  /** True once the value is written; a refused or late write is tried again a few times. */
  write(key: string, value: string): Promise<boolean>;
}

export const defaultStoreAttempts = 3;

// Every call is bounded: a store that never answers must not hold the monitor or a delivery
// pass, which would otherwise keep the lock and stall every later change.
export function storeCalls(
  store: LabStore,
  timeoutMs: number = storeTimeoutMs,
  attempts: number = defaultStoreAttempts,
): StoreCalls {
  return {
    read: (key) => bounded(() => store.get(key), timeoutMs),
    async write(key, value) {
      for (let attempt = 0; attempt < attempts; attempt += 1) {
        if ((await bounded(() => store.set(key, value), timeoutMs)).ok) return true;
      }
      return false;
    },
  };
}
