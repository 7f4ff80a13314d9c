import { applyAppearance } from "../theme";
import type { Appearance } from "../theme";

/** The part of web storage the frame's device preferences use. */
export type PreferenceStorage = Pick<Storage, "getItem" | "setItem">;

export const SIDEBAR_KEY = "vx-desktop-sidebar";
export const APPEARANCE_KEY = "vx-desktop-appearance";
export const APPEARANCE_EVENT = "vx:appearance";

export type SidebarForm = "rail" | "full";

// Storage can be missing or refuse access outright (private modes, policies); callers get null.
function defaultStorage(): PreferenceStorage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

function read(storage: PreferenceStorage | null, key: string): string | null {
  try {
    return storage ? storage.getItem(key) : null;
  } catch {
    return null;
  }
}

function write(storage: PreferenceStorage | null, key: string, value: string): boolean {
  try {
    if (!storage) return false;
    storage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

/** Anything but "rail", including an unreadable store, is the full sidebar. */
export function readSidebarForm(storage = defaultStorage()): SidebarForm {
  return read(storage, SIDEBAR_KEY) === "rail" ? "rail" : "full";
}

export function storeSidebarForm(form: SidebarForm, storage = defaultStorage()): void {
  write(storage, SIDEBAR_KEY, form);
}

export function readAppearance(storage = defaultStorage()): Appearance {
  const stored = read(storage, APPEARANCE_KEY);
  return stored === "dark" || stored === "system" ? stored : "light";
}

/** Stores, applies and announces an appearance; tells whether it could be stored. */
export function setAppearance(
  mode: Appearance,
  storage = defaultStorage(),
  apply: (mode: Appearance) => unknown = applyAppearance,
): boolean {
  const stored = write(storage, APPEARANCE_KEY, mode);
  apply(mode);
  window.dispatchEvent(new CustomEvent<Appearance>(APPEARANCE_EVENT, { detail: mode }));
  return stored;
}

export function nextAppearance(mode: Appearance): Appearance {
  return mode === "light" ? "dark" : mode === "dark" ? "system" : "light";
}
