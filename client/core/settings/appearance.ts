import { useEffect, useState } from "react";
import { APPEARANCE_EVENT, readAppearance } from "../frame/preferences";
import type { Appearance } from "../theme";

// The top bar cycles the same stored value, so both read and write it through one place.
export {
  APPEARANCE_EVENT,
  APPEARANCE_KEY,
  readAppearance,
  setAppearance,
} from "../frame/preferences";

export const APPEARANCES: readonly Appearance[] = ["light", "dark", "system"];

export function isAppearance(value: unknown): value is Appearance {
  return APPEARANCES.includes(value as Appearance);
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
