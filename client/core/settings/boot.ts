import { applyAppearance } from "../theme";
import type { Appearance, ReadingPreferences } from "../theme";
import { readAppearance } from "./storedAppearance";
import { readReading } from "./reading";
import { defaultStorage } from "../store/webStorage";
import type { PreferenceStorage } from "../store/webStorage";

export interface StoredPreferences {
  appearance: Appearance;
  reading: ReadingPreferences;
}

/**
 * Applies the stored appearance to the document root (light when anything fails) and answers
 * what is stored. Reading preferences belong on the test player's body, which applies them when
 * it mounts, so at start-up they are only read and checked.
 */
export function applyStoredPreferences(
  storage: PreferenceStorage | null = defaultStorage(),
  apply: (mode: Appearance) => unknown = applyAppearance,
): StoredPreferences {
  const appearance = readAppearance(storage);
  try {
    apply(appearance);
  } catch {
    try {
      apply("light");
    } catch {
      // Without a document there is nothing to theme.
    }
  }
  return { appearance, reading: readReading(storage) };
}
