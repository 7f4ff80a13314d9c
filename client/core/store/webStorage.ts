/** The part of the web view's storage that device preferences use. */
export type PreferenceStorage = Pick<Storage, "getItem" | "setItem">;

// Storage can be missing or refuse access outright (private modes, policies); callers get null.
export function defaultStorage(): PreferenceStorage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

export function readItem(storage: PreferenceStorage | null, key: string): string | null {
  try {
    return storage ? storage.getItem(key) : null;
  } catch {
    return null;
  }
}

/** Tells whether the value was stored; a full or refusing store is not an error here. */
export function writeItem(storage: PreferenceStorage | null, key: string, value: string): boolean {
  try {
    if (!storage) return false;
    storage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

/** Parsed JSON, or undefined when the text is absent or not JSON. */
export function parseJson(text: string | null): unknown {
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}
