import { defaultStorage, readItem } from "../store/webStorage";
import type { Appearance } from "../theme/appearance";

// Kept apart from the views that change it, so the page can read it before React has arrived.
export const APPEARANCE_KEY = "vx-desktop-appearance";

export const APPEARANCES: readonly Appearance[] = ["light", "dark", "system"];

export function isAppearance(value: unknown): value is Appearance {
  return APPEARANCES.includes(value as Appearance);
}

export function readAppearance(storage = defaultStorage()): Appearance {
  const stored = readItem(storage, APPEARANCE_KEY);
  return isAppearance(stored) ? stored : "light";
}
