// The five store operations shared by the host-backed store and the in-memory demo store.
export interface KeyValueStore {
  get(key: string): Promise<string | null>;
  set(key: string, value: string): Promise<void>;
  remove(key: string): Promise<void>;
  keys(): Promise<string[]>;
  wipe(): Promise<void>;
  /** Whether the last write this computer answered failed; absent where writes cannot fail. */
  writeHealth?: WriteHealth;
}

export interface WriteHealth {
  failing(): boolean;
  subscribe(listener: (failing: boolean) => void): () => void;
}

// The host refuses a value longer than this many bytes of UTF-8.
export const maxValueBytes = 2097152;

export function fitsOneValue(text: string): boolean {
  // A UTF-16 code unit is at most three bytes of UTF-8: short texts need no counting.
  return text.length * 3 <= maxValueBytes || new TextEncoder().encode(text).length <= maxValueBytes;
}
