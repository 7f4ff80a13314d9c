import { TIME_ZONE, formattingLocale } from "./locale";
import type { Locale } from "./locale";

export type TimeInput = string | number;

export interface DateFormatters {
  formatDateTime(value: TimeInput): string;
  formatDate(value: TimeInput): string;
  formatTime(value: TimeInput): string;
}

// ISO 8601 only: the engine's lenient parser would read "7" or "May" as some date.
const ISO_TIME =
  /^\d{4}-\d{2}-\d{2}(?:[T ](\d{2}:\d{2}(?::\d{2}(?:\.\d{1,9})?)?)(Z|[+-]\d{2}:?\d{2})?)?$/i;

// Values come from service answers, so anything may arrive here: what is not a time is none.
export function parseTime(value: TimeInput | null | undefined): number | null {
  if (typeof value === "number") {
    return Number.isFinite(value) && !Number.isNaN(new Date(value).getTime()) ? value : null;
  }
  if (typeof value !== "string") return null;
  const text = value.trim();
  const match = ISO_TIME.exec(text);
  if (!match) return null;
  // A date-time without an offset would be read in the computer's zone; instants travel as UTC.
  const source = match[1] !== undefined && match[2] === undefined ? `${text}Z` : text;
  const ms = Date.parse(source.replace(" ", "T"));
  return Number.isNaN(ms) ? null : ms;
}

// The computer's own format and zone: for notes that never leave this device.
export function formatDeviceTime(at: string): string {
  const ms = Date.parse(at);
  return Number.isNaN(ms) ? at : new Date(ms).toLocaleString();
}

/** The day and short month in India, "31 Mar": what a name needs to tell two days apart. */
export function formatDayMonth(ms: number, locale: Locale): string {
  return new Intl.DateTimeFormat(formattingLocale(locale), {
    day: "numeric",
    month: "short",
    timeZone: TIME_ZONE,
  }).format(ms);
}

export function createDateFormatters(locale: Locale): DateFormatters {
  const tag = formattingLocale(locale);

  // The first formatter with a time zone costs the engine tens of milliseconds of locale and zone
  // data; each is made when first used, which the welcome screen never does.
  const using = (options: Intl.DateTimeFormatOptions) => {
    let format: Intl.DateTimeFormat | null = null;
    // A text that is not a time is shown as given; a missing or unreadable value shows nothing.
    return (value: TimeInput) => {
      const ms = parseTime(value);
      if (ms === null) {
        return typeof value === "string" || typeof value === "number" ? String(value) : "";
      }
      format ??= new Intl.DateTimeFormat(tag, { ...options, timeZone: TIME_ZONE });
      return format.format(ms);
    };
  };

  return {
    formatDateTime: using({ dateStyle: "medium", timeStyle: "short" }),
    formatDate: using({ dateStyle: "medium" }),
    formatTime: using({ timeStyle: "medium" }),
  };
}
