import { createContext, useContext } from "react";

/**
 * The last value of each remembered screen read, for one member in one frame: a screen opened
 * again shows what it read last time at once and reads afresh behind it. It goes with the frame,
 * so nothing read for one member outlives a sign-out or a change of school.
 */
export interface ReadMemory {
  recall(key: string): { value: unknown } | undefined;
  keep(key: string, value: unknown): void;
  forget(key: string): void;
}

// A frame has a few dozen remembered reads at most; the oldest go first beyond that.
const LIMIT = 64;

export function createReadMemory(): ReadMemory {
  const entries = new Map<string, unknown>();
  return {
    recall: (key) => (entries.has(key) ? { value: entries.get(key) } : undefined),
    keep(key, value) {
      entries.delete(key);
      entries.set(key, value);
      if (entries.size > LIMIT) entries.delete(entries.keys().next().value as string);
    },
    forget: (key) => void entries.delete(key),
  };
}

export const ReadMemoryContext = createContext<ReadMemory | null>(null);

export function useReadMemory(): ReadMemory | null {
  return useContext(ReadMemoryContext);
}
