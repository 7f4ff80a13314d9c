import type { Locale } from "../i18n/locale";
import { formattingLocale, TIME_ZONE } from "../i18n/locale";

export interface Release {
  id: string;
  /** The release day, as India's calendar has it. */
  date: string;
  notes: readonly string[];
}

export const RELEASES: readonly Release[] = [
  {
    id: "2026-10b",
    date: "2026-10-29",
    notes: ["teacherToday", "bankReady", "rehearsal", "heatmap", "flag", "home"],
  },
  { id: "2026-10a", date: "2026-10-28", notes: ["review", "scores", "examMode"] },
];

// Noon in India keeps the day the same whatever zone the formatter or the computer is in.
export function releaseDate(date: string, locale: Locale): string {
  const noon = Date.parse(`${date}T12:00:00+05:30`);
  return new Intl.DateTimeFormat(formattingLocale(locale), {
    dateStyle: "long",
    timeZone: TIME_ZONE,
  }).format(noon);
}
