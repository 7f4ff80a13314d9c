import type en from "../../i18n/en.json";
import type { Locale } from "./locale";

// The English catalogue is the source of the key type: a misspelt key is a compile error.
export type MessageKey = keyof typeof en;

export type MessageTable = Readonly<Record<string, string>>;

export type Catalogs = Readonly<Record<Locale, MessageTable>>;

// Each catalogue is a chunk of its own, so a start carries only the language in force; the other
// arrives when it is chosen. They travel as JSON text: the engine reads that faster than the same
// object written as a script.
const importers: Record<Locale, () => Promise<{ default: string }>> = {
  en: () => import("../../i18n/en.json?raw"),
  mr: () => import("../../i18n/mr.json?raw"),
};

const EMPTY: MessageTable = {};
const loaded: Partial<Record<Locale, MessageTable>> = {};
const loading: Partial<Record<Locale, Promise<MessageTable>>> = {};
const arrivals = new Set<() => void>();
let snapshot: Catalogs = { en: EMPTY, mr: EMPTY };

/** Tells when a catalogue arrives, for views that must redraw then. */
export function subscribeCatalogs(listener: () => void): () => void {
  arrivals.add(listener);
  return () => {
    arrivals.delete(listener);
  };
}

/** The locale's catalogue if it has arrived. */
export function loadedCatalog(locale: Locale): MessageTable | undefined {
  return loaded[locale];
}

/** Fetches the locale's catalogue once; a failed fetch is tried again on the next call. */
export function loadCatalog(locale: Locale): Promise<MessageTable> {
  const have = loaded[locale];
  if (have) return Promise.resolve(have);
  return (loading[locale] ??= importers[locale]().then(
    (module) => {
      const table = JSON.parse(module.default) as MessageTable;
      loaded[locale] = table;
      snapshot = { ...snapshot, [locale]: table };
      for (const listener of [...arrivals]) listener();
      return table;
    },
    (error: unknown) => {
      delete loading[locale];
      throw error;
    },
  ));
}

/** The catalogues that have arrived, one not loaded yet empty; the same object until one arrives. */
export function loadedCatalogs(): Catalogs {
  return snapshot;
}

export function hasKey(key: string, table: MessageTable): boolean {
  return Object.prototype.hasOwnProperty.call(table, key);
}
