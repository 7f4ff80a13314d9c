import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useState,
  useSyncExternalStore,
} from "react";
import type { ReactNode } from "react";
import { loadedCatalogs, subscribeCatalogs } from "./catalog";
import type { Catalogs } from "./catalog";
import { createDateFormatters } from "./dates";
import type { DateFormatters } from "./dates";
import type { Locale } from "./locale";
import { createLocaleSource } from "./localeSource";
import type { LocaleSource } from "./localeSource";
import { messagesFor } from "./messages";
import type { Messages } from "./messages";

export interface I18nContextValue extends DateFormatters {
  locale: Locale;
  t: Messages["t"];
  text: Messages["text"];
  errorText: Messages["errorText"];
  /** Sets the locale in force directly; a user's choice goes through the locale controller. */
  setLocale(locale: Locale): void;
}

const formatterCache = new Map<Locale, DateFormatters>();

function formattersFor(locale: Locale): DateFormatters {
  let formatters = formatterCache.get(locale);
  if (!formatters) {
    formatters = createDateFormatters(locale);
    formatterCache.set(locale, formatters);
  }
  return formatters;
}

export function buildI18nValue(
  locale: Locale,
  setLocale: (locale: Locale) => void,
  tables: Catalogs = loadedCatalogs(),
): I18nContextValue {
  const messages = messagesFor(locale, tables);
  return {
    locale,
    t: messages.t,
    text: messages.text,
    errorText: messages.errorText,
    ...formattersFor(locale),
    setLocale,
  };
}

// Screens rendered outside a provider (tests, isolated previews) read English.
const I18nContext = createContext<I18nContextValue>(buildI18nValue("en", () => undefined));

export interface I18nProviderProps {
  /** Where the locale in force lives; the provider makes its own when none is given. */
  source?: LocaleSource;
  initialLocale?: Locale;
  children?: ReactNode;
}

export function I18nProvider({ source, initialLocale = "en", children }: I18nProviderProps) {
  const [ownSource] = useState(() => createLocaleSource(initialLocale));
  const active = source ?? ownSource;
  const locale = useSyncExternalStore(active.subscribe, active.get, active.get);
  // English, which every text falls back to, can arrive after the language in force.
  const tables = useSyncExternalStore(subscribeCatalogs, loadedCatalogs, loadedCatalogs);
  const value = useMemo(() => buildI18nValue(locale, active.set, tables), [locale, active, tables]);

  useEffect(() => {
    document.documentElement.lang = locale;
  }, [locale]);

  return <I18nContext.Provider value={value}>{children}</I18nContext.Provider>;
}

export function useI18n(): I18nContextValue {
  return useContext(I18nContext);
}
