import { isLocale } from "./locale";
import type { Locale } from "./locale";

/** The locale in force, held outside React so that the locale controller can publish into it. */
export interface LocaleSource {
  get(): Locale;
  set(locale: Locale): void;
  subscribe(listener: () => void): () => void;
}

export function createLocaleSource(initial: Locale = "en"): LocaleSource {
  let current: Locale = isLocale(initial) ? initial : "en";
  const listeners = new Set<() => void>();
  return {
    get: () => current,
    set(locale) {
      // A school default such as "hi" or "" is never allowed to become the locale in force.
      if (!isLocale(locale) || locale === current) return;
      current = locale;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
