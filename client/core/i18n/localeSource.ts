import { loadCatalog, loadedCatalog } from "./catalog";
import { isLocale } from "./locale";
import type { Locale } from "./locale";

/** The locale in force, held outside React so that the locale controller can publish into it. */
export interface LocaleSource {
  get(): Locale;
  set(locale: Locale): void;
  subscribe(listener: () => void): () => void;
}

/** Where a source finds the catalogues; tests hand in their own. */
export interface CatalogLoader {
  has(locale: Locale): boolean;
  load(locale: Locale): Promise<unknown>;
}

const shippedCatalogs: CatalogLoader = {
  has: (locale) => loadedCatalog(locale) !== undefined,
  load: loadCatalog,
};

/**
 * A locale comes into force once its catalogue is here: until then the screens stay in the one
 * they show, and of several choices made meanwhile the last one wins.
 */
export function createLocaleSource(
  initial: Locale = "en",
  catalogs: CatalogLoader = shippedCatalogs,
): LocaleSource {
  let current: Locale = isLocale(initial) ? initial : "en";
  let wanted: Locale = current;
  const listeners = new Set<() => void>();
  const show = (locale: Locale) => {
    if (locale === current) return;
    current = locale;
    for (const listener of [...listeners]) listener();
  };
  return {
    get: () => current,
    set(locale) {
      // A school default such as "hi" or "" is never allowed to become the locale in force.
      if (!isLocale(locale)) return;
      wanted = locale;
      if (catalogs.has(locale)) {
        show(locale);
        return;
      }
      catalogs.load(locale).then(
        () => {
          if (wanted === locale) show(locale);
        },
        () => {
          // Without its catalogue the language cannot be shown; the current one stays.
          if (wanted === locale) wanted = current;
        },
      );
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
