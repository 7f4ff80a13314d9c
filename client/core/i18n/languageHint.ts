import { defaultStorage, readItem, writeItem } from "../store/webStorage";
import type { PreferenceStorage } from "../store/webStorage";
import { isLocale } from "./locale";
import type { Locale } from "./locale";

// The device's language choice, kept in the page's own storage too so that the next start can
// fetch its catalogue before the secure store has answered. It only decides what is fetched and
// shown first; which language is in force stays the locale controller's decision.
export const LANGUAGE_HINT_KEY = "vx-desktop-language";

export function readLanguageHint(storage: PreferenceStorage | null = defaultStorage()): Locale {
  const stored = readItem(storage, LANGUAGE_HINT_KEY);
  return isLocale(stored) ? stored : "en";
}

export function storeLanguageHint(
  locale: Locale,
  storage: PreferenceStorage | null = defaultStorage(),
): void {
  writeItem(storage, LANGUAGE_HINT_KEY, locale);
}
