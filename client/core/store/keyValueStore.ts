// The five store operations shared by the host-backed store and the in-memory demo store.
export interface KeyValueStore {
  get(key: string): Promise<string | null>;
  set(key: string, value: string): Promise<void>;
  remove(key: string): Promise<void>;
  keys(): Promise<string[]>;
  wipe(): Promise<void>;
}
