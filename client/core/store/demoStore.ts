import type { KeyValueStore } from "./keyValueStore";

// In-memory store for the demo container; nothing survives the page.
export function createDemoStore(): KeyValueStore {
  const values = new Map<string, string>();
  return {
    get: async (key) => values.get(key) ?? null,
    set: async (key, value) => {
      values.set(key, value);
    },
    remove: async (key) => {
      values.delete(key);
    },
    keys: async () => [...values.keys()],
    wipe: async () => {
      for (const key of [...values.keys()]) values.delete(key);
    },
  };
}
