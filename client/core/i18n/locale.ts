export type Locale = "en" | "mr";

export const LOCALES: readonly Locale[] = ["en", "mr"];

// Every time the client shows is India time, whatever the computer's own zone.
export const TIME_ZONE = "Asia/Kolkata";
/** India keeps no summer time, so its offset from UTC never changes. */
export const INDIA_OFFSET_MS = 19800000;

// Only these two values may ever become the locale in force; anything else from the device,
// the account or the school is dropped rather than published.
export function isLocale(value: unknown): value is Locale {
  return value === "en" || value === "mr";
}

// Marathi words with Latin digits; English otherwise.
export function formattingLocale(locale: Locale): string {
  return locale === "mr" ? "mr-IN-u-nu-latn" : "en-IN";
}

/** Sorts names in the language's own order. */
export function nameCollator(locale: Locale): Intl.Collator {
  return new Intl.Collator(formattingLocale(locale));
}
