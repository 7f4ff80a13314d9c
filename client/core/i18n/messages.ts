import { IntlMessageFormat } from "intl-messageformat";
import type { Formatters } from "intl-messageformat";
import { supportEmail } from "./buildConstants";
import { hasKey, loadedCatalogs } from "./catalog";
import type { Catalogs, MessageKey, MessageTable } from "./catalog";
import { TIME_ZONE, formattingLocale } from "./locale";
import type { Locale } from "./locale";

export type MessageValue = string | number | boolean | Date | null | undefined;
export type MessageValues = Readonly<Record<string, MessageValue>>;

export interface Messages {
  readonly locale: Locale;
  /** The formatted message; never throws (falls back to English, then to the key itself). */
  t(key: MessageKey, values?: MessageValues): string;
  /** The same lookup for keys composed at run time, such as a kind appended to a prefix. */
  text(key: string, values?: MessageValues): string;
  /** The failure message for a service or client code; null means no response arrived. */
  errorText(code: string | null | undefined): string;
}

function own(table: MessageTable, key: string): string | undefined {
  return Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
}

// Values that every message may draw on without each screen passing them. An undefined value
// formats as empty text, as an absent parameter of a service record should; an argument that is
// not passed at all makes the message fall back.
function withDefaults(values: MessageValues | undefined): Record<string, MessageValue> {
  return values ? { supportEmail, ...values } : { supportEmail };
}

// Every message of a table shares one set of Intl formatters instead of building its own.
function sharedFormatters(): Formatters {
  const made = new Map<string, unknown>();
  function memo<A extends unknown[], T>(kind: string, make: (...args: A) => T) {
    return (...args: A): T => {
      const id = `${kind}:${JSON.stringify(args)}`;
      let formatter = made.get(id) as T | undefined;
      if (formatter === undefined) {
        formatter = make(...args);
        made.set(id, formatter);
      }
      return formatter;
    };
  }
  return {
    getNumberFormat: memo(
      "number",
      (locales?: string | string[], options?: object) =>
        new Intl.NumberFormat(locales, options as Intl.NumberFormatOptions),
    ),
    getDateTimeFormat: memo(
      "date",
      // Dates inside messages follow India time too, not the computer's zone.
      (locales?: Intl.LocalesArgument, options?: Intl.DateTimeFormatOptions) =>
        new Intl.DateTimeFormat(locales, { timeZone: TIME_ZONE, ...options }),
    ),
    getPluralRules: memo(
      "plural",
      (locales?: Intl.LocalesArgument, options?: Intl.PluralRulesOptions) =>
        new Intl.PluralRules(locales, options),
    ),
  };
}

// A text of plain words and simple arguments ("Version {version}") is formatted here: leaving it
// to the message formatter would make the first such text pay for the engine's locale data,
// which a screen without numbers, dates or plurals never needs. Anything else, and any value the
// formatter treats in its own way, goes to the formatter.
const SIMPLE = /^(?:[^{}']|\{\s*\w+\s*\})*$/;
const ARGUMENT = /\{\s*(\w+)\s*\}/g;

class SimpleText {
  // Literal text at even places, argument names at odd ones.
  private readonly pieces: string[];

  constructor(source: string) {
    this.pieces = source.split(ARGUMENT);
  }

  /** The text, undefined when an argument is missing, null when a value needs the formatter. */
  format(values: Record<string, MessageValue>): string | undefined | null {
    let out = "";
    for (let index = 0; index < this.pieces.length; index += 1) {
      const piece = this.pieces[index] as string;
      if (index % 2 === 0) {
        out += piece;
        continue;
      }
      // As the formatter: a name it does not find fails the text; empty values show nothing.
      if (!(piece in values)) return undefined;
      const value = values[piece];
      if (typeof value === "string" || typeof value === "number") out += String(value);
      else if (value === null || value === undefined || value === false) out += "";
      else return null;
    }
    return out;
  }
}

// One locale's own table, compiled lazily; a text that fails to compile is remembered as broken.
class TableFormatter {
  private readonly simple = new Map<string, SimpleText | null>();
  private readonly compiled = new Map<string, IntlMessageFormat | null>();
  private readonly formatters = sharedFormatters();

  constructor(
    private readonly table: MessageTable,
    private readonly formatLocale: string,
  ) {}

  format(key: string, values: Record<string, MessageValue>): string | undefined {
    const simple = this.simpleText(key);
    if (simple) {
      const text = simple.format(values);
      if (text !== null) return text;
    }
    const message = this.compile(key);
    if (!message) return undefined;
    try {
      const out = message.format<string>(values);
      return Array.isArray(out) ? out.join("") : String(out);
    } catch {
      return undefined;
    }
  }

  private simpleText(key: string): SimpleText | null {
    let simple = this.simple.get(key);
    if (simple === undefined) {
      const source = own(this.table, key);
      simple = source !== undefined && SIMPLE.test(source) ? new SimpleText(source) : null;
      this.simple.set(key, simple);
    }
    return simple;
  }

  private compile(key: string): IntlMessageFormat | null {
    const cached = this.compiled.get(key);
    if (cached !== undefined) return cached;
    const source = own(this.table, key);
    let message: IntlMessageFormat | null = null;
    if (source !== undefined) {
      try {
        // "<" would otherwise start a rich-text tag and break an ordinary sentence.
        message = new IntlMessageFormat(source, this.formatLocale, undefined, {
          ignoreTag: true,
          formatters: this.formatters,
        });
      } catch {
        message = null;
      }
    }
    this.compiled.set(key, message);
    return message;
  }
}

export function createMessages(locale: Locale, tables: Catalogs = loadedCatalogs()): Messages {
  const english = new TableFormatter(tables.en, formattingLocale("en"));
  const localised =
    locale === "en" ? null : new TableFormatter(tables[locale], formattingLocale(locale));

  function text(key: string, values?: MessageValues): string {
    const merged = withDefaults(values);
    return localised?.format(key, merged) ?? english.format(key, merged) ?? key;
  }

  function errorText(code: string | null | undefined): string {
    if (code === null || code === undefined) return text("desktop.common.offline");
    const key = `errors.${code.toLowerCase()}`;
    const known = hasKey(key, tables.en) || hasKey(key, tables[locale]);
    return text(known ? key : "errors.internal_error");
  }

  return { locale, t: text, text, errorText };
}

const shared = new Map<Locale, { messages: Messages; tables: Catalogs }>();

/**
 * The shared, cached messages of a locale over the catalogues that have arrived; they are made
 * again once another arrives (English, which every language falls back to, may come after the
 * language in force).
 */
export function messagesFor(locale: Locale, tables: Catalogs = loadedCatalogs()): Messages {
  const cached = shared.get(locale);
  if (cached?.tables === tables) return cached.messages;
  const messages = createMessages(locale, tables);
  shared.set(locale, { messages, tables });
  return messages;
}

/** The failure message for a code, for callers outside the React tree. */
export function errorText(code: string | null | undefined, locale: Locale = "en"): string {
  return messagesFor(locale).errorText(code);
}
