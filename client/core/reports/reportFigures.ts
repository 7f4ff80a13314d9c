// How report figures read on screen. Rounding goes through Intl.NumberFormat with half-expand,
// which rounds the decimal a number prints as ("12.35" gives 12.4); toFixed and Math.round work
// on the binary value and would give 12.3.

import { formattingLocale, type Locale } from "../i18n/locale";

/** What a report shows where a figure is missing. */
export const NO_FIGURE = "–";

const formats = new Map<string, Intl.NumberFormat>();

function format(locale: Locale, min: number, max: number): Intl.NumberFormat {
  const key = `${locale}/${min}/${max}`;
  let found = formats.get(key);
  if (!found) {
    found = new Intl.NumberFormat(formattingLocale(locale), {
      minimumFractionDigits: min,
      maximumFractionDigits: max,
      roundingMode: "halfExpand",
      useGrouping: false,
    });
    formats.set(key, found);
  }
  return found;
}

/** The value rounded half away from zero to at most `digits` decimals, as a number. */
export function roundHalfExpand(value: number, digits: number): number {
  return Number(format("en", 0, digits).format(value));
}

/** A teacher's figure: rounded to one decimal place, trailing zero dropped (12 stays "12"). */
export function oneDecimalText(value: number | null, locale: Locale = "en"): string {
  return value === null || !Number.isFinite(value) ? NO_FIGURE : format(locale, 0, 1).format(value);
}

/** An administrator's figure: a whole number as it is, anything else with exactly one decimal. */
export function adminFigureText(value: number | null, locale: Locale = "en"): string {
  if (value === null || !Number.isFinite(value)) return NO_FIGURE;
  return Number.isInteger(value)
    ? format(locale, 0, 0).format(value)
    : format(locale, 1, 1).format(value);
}

/** A share of marks as a whole percent ("40%"), or null when there is none. */
export function wholePercentText(value: number | null, locale: Locale = "en"): string | null {
  return value === null || !Number.isFinite(value)
    ? null
    : `${format(locale, 0, 0).format(value)}%`;
}
