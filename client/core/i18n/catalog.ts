import en from "../../i18n/en.json";
import mr from "../../i18n/mr.json";
import type { Locale } from "./locale";

// The English catalogue is the source of the key type: a misspelt key is a compile error.
export type MessageKey = keyof typeof en;

export type MessageTable = Readonly<Record<string, string>>;

export type Catalogs = Readonly<Record<Locale, MessageTable>>;

export const catalogs: Catalogs = { en, mr };

export function hasEnglishKey(key: string, tables: Catalogs = catalogs): key is MessageKey {
  return Object.prototype.hasOwnProperty.call(tables.en, key);
}
