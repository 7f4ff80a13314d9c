import { INDIA_OFFSET_MS } from "../../core/i18n/locale";

// Class-test times are chosen and shown in India time, whatever zone the computer is set to, so
// every step here is plain arithmetic on instants with the fixed India offset: nothing reads the
// device zone and nothing hands text to the engine's lenient date parser.

export const MINUTE_MS = 60000;
export const HOUR_MS = 3600000;
const DAY_MS = 86400000;

export type OpensPreset = "now" | "tomorrow9" | "custom";

/** Opening "now": the next whole minute, plus one, so the test is not already open when sent. */
export function opensNow(now: number): number {
  return Math.ceil(now / MINUTE_MS) * MINUTE_MS + MINUTE_MS;
}

/** 09:00 India time on the India calendar day after `now`. */
export function opensTomorrowNine(now: number): number {
  const indiaDay = Math.floor((now + INDIA_OFFSET_MS) / DAY_MS) * DAY_MS;
  return indiaDay + DAY_MS + 9 * HOUR_MS - INDIA_OFFSET_MS;
}

const WALL_TIME = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})$/;

/**
 * Reads "YYYY-MM-DDTHH:MM" as India wall time. Null unless the calendar fields survive a round
 * trip (no 30 February, no hour 24).
 */
export function parseIndiaWallTime(text: string): number | null {
  const m = WALL_TIME.exec(text.trim());
  if (!m) return null;
  const [year, month, day, hour, minute] = m.slice(1).map(Number) as [
    number,
    number,
    number,
    number,
    number,
  ];
  const utc = Date.UTC(year, month - 1, day, hour, minute);
  const back = new Date(utc);
  const same =
    back.getUTCFullYear() === year &&
    back.getUTCMonth() === month - 1 &&
    back.getUTCDate() === day &&
    back.getUTCHours() === hour &&
    back.getUTCMinutes() === minute;
  return same ? utc - INDIA_OFFSET_MS : null;
}

/** The instant as India wall time, "YYYY-MM-DDTHH:MM" (the form a date-time field holds). */
export function indiaWallTime(ms: number): string {
  const d = new Date(Math.floor(ms / MINUTE_MS) * MINUTE_MS + INDIA_OFFSET_MS);
  const two = (n: number) => String(n).padStart(2, "0");
  return (
    `${String(d.getUTCFullYear()).padStart(4, "0")}-${two(d.getUTCMonth() + 1)}-${two(d.getUTCDate())}` +
    `T${two(d.getUTCHours())}:${two(d.getUTCMinutes())}`
  );
}

/** A custom opening time, or null when it is not a real India wall time later than now. */
export function customOpening(text: string, now: number): number | null {
  const at = parseIndiaWallTime(text);
  return at !== null && at > now ? at : null;
}

export function closingTime(opensAt: number, openForHours: number): number {
  return opensAt + openForHours * HOUR_MS;
}

/** What the schedule step holds: the preset, the custom text, and the instant it was chosen at. */
export interface OpeningChoice {
  preset: OpensPreset;
  customText: string;
  // For "tomorrow9": the instant fixed when the preset was chosen, so the time the teacher saw
  // is the time that is saved even if midnight passes meanwhile.
  fixedAt: number | null;
}

/**
 * The opening instant of a choice at `now`, or null when it is not later than now. Only "now"
 * moves with the clock; the other choices keep the instant shown, checked again against now.
 */
export function openingOf(choice: OpeningChoice, now: number): number | null {
  switch (choice.preset) {
    case "now":
      return opensNow(now);
    case "tomorrow9": {
      const at = choice.fixedAt ?? opensTomorrowNine(now);
      return at > now ? at : null;
    }
    case "custom":
      return customOpening(choice.customText, now);
  }
}

/** Choosing a preset: tomorrow fixes its instant; an empty custom field starts at tomorrow 9:00. */
export function choosePreset(
  choice: OpeningChoice,
  preset: OpensPreset,
  now: number,
): OpeningChoice {
  switch (preset) {
    case "now":
      return { ...choice, preset, fixedAt: null };
    case "tomorrow9":
      return { ...choice, preset, fixedAt: opensTomorrowNine(now) };
    case "custom":
      return {
        ...choice,
        preset,
        fixedAt: null,
        customText:
          choice.customText.trim() === ""
            ? indiaWallTime(opensTomorrowNine(now))
            : choice.customText,
      };
  }
}
