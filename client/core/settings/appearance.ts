import { useEffect, useState } from "react";
import { defaultStorage, writeItem } from "../store/webStorage";
import { applyAppearance } from "../theme";
import type { Appearance } from "../theme";
import { APPEARANCE_KEY, isAppearance, readAppearance } from "./storedAppearance";

export { APPEARANCE_KEY, APPEARANCES, isAppearance, readAppearance } from "./storedAppearance";

/** Announced on the window whenever any view sets the appearance, so every control follows. */
export const APPEARANCE_EVENT = "vx:appearance";

/** Stores, applies and announces an appearance; tells whether it could be stored. */
export function setAppearance(
  mode: Appearance,
  storage = defaultStorage(),
  apply: (mode: Appearance) => unknown = applyAppearance,
): boolean {
  const stored = writeItem(storage, APPEARANCE_KEY, mode);
  apply(mode);
  window.dispatchEvent(new CustomEvent<Appearance>(APPEARANCE_EVENT, { detail: mode }));
  return stored;
}

/** The top bar's cycle: light, dark, match system, light. */
export function nextAppearance(mode: Appearance): Appearance {
  return mode === "light" ? "dark" : mode === "dark" ? "system" : "light";
}

/** The appearance in force, following changes announced by any view. */
export function useAppearance(): Appearance {
  const [mode, setMode] = useState<Appearance>(() => readAppearance());
  useEffect(() => {
    const onChange = (event: Event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      if (isAppearance(detail)) setMode(detail);
    };
    window.addEventListener(APPEARANCE_EVENT, onChange);
    return () => window.removeEventListener(APPEARANCE_EVENT, onChange);
  }, []);
  return mode;
}
