import { INDIA_OFFSET_MS } from "../../core/i18n/locale";

// The practice week is India's week, whatever zone the device is set to.
const DAY_MS = 86400000;

export const WEEKLY_GOAL = 5;

export interface PracticeWeek {
  /** Monday first: whether a practice attempt started on that day. */
  days: boolean[];
  done: number;
  goal: number;
  met: boolean;
}

/** Monday 00:00:00 India time of the week holding `now`, in epoch milliseconds. */
export function weekStart(now: number): number {
  const day = Math.floor((now + INDIA_OFFSET_MS) / DAY_MS);
  // 1 January 1970 was a Thursday: three days after a Monday.
  const sinceMonday = (((day + 3) % 7) + 7) % 7;
  return (day - sinceMonday) * DAY_MS - INDIA_OFFSET_MS;
}

/** The days of this week on which a practice attempt started; other attempts do not count. */
export function practiceWeek(
  attempts: readonly { purpose?: unknown; startedAt?: unknown }[],
  now: number,
): PracticeWeek {
  const start = weekStart(now);
  const days = [false, false, false, false, false, false, false];
  for (const attempt of attempts) {
    if (attempt.purpose !== "practice" || typeof attempt.startedAt !== "string") continue;
    const at = Date.parse(attempt.startedAt);
    if (Number.isNaN(at) || at < start || at >= start + 7 * DAY_MS) continue;
    days[Math.floor((at - start) / DAY_MS)] = true;
  }
  const done = days.filter(Boolean).length;
  return { days, done, goal: WEEKLY_GOAL, met: done >= WEEKLY_GOAL };
}
