import { PAPER_TITLE_MAX } from "../../core/service/catalogue/limits";
import { formatDayMonth } from "../../core/i18n/dates";
import { nameCollator, type Locale } from "../../core/i18n/locale";
import type { FormatVersion } from "../../core/service/catalogue/records";

/** A format's name: its title in the interface language when it has one, else its label. */
export function displayName(v: Pick<FormatVersion, "title" | "label">, locale: Locale): string {
  const title = v.title?.[locale];
  return title && title.trim() !== "" ? title : v.label;
}

/** Formats by class level, then by name in the language's own order. */
export function sortFormats<T extends FormatVersion>(list: readonly T[], locale: Locale): T[] {
  const collator = nameCollator(locale);
  return [...list].sort(
    (a, b) =>
      a.definition.classLevel - b.definition.classLevel ||
      collator.compare(displayName(a, locale), displayName(b, locale)),
  );
}

/**
 * The title offered for a paper built from a format: its name without one trailing
 * parenthesised part, then today's day and short month in India ("XI Unit test, 31 Mar").
 */
export function suggestedPaperTitle(
  v: Pick<FormatVersion, "title" | "label">,
  locale: Locale,
  now: number,
): string {
  const name = displayName(v, locale).replace(/\s*\([^()]*\)\s*$/, "");
  return `${name}, ${formatDayMonth(now, locale)}`.slice(0, PAPER_TITLE_MAX);
}
