import { useEffect, useState } from "react";

/** Rows shown at once; enough to fill a tall window. */
export const FIRST_ROWS = 60;
/** Cards shown at once: a card is several rows tall and holds its own controls. */
export const FIRST_CARDS = 16;
/** Rows added in each later task, small enough that a keystroke between them is not held up. */
export const MORE_ROWS = 100;

/**
 * The rows of a long list to render now: the first screenful at once, then the rest a step per
 * later task, so that a list of hundreds shows its top without waiting for its end and a
 * keystroke re-renders only the top. A new `key` (a search, a filter) starts again from the top;
 * new rows under the same key (a fresh read) keep what was already shown.
 */
export function useGrowingList<T>(
  rows: readonly T[],
  key: string,
  first: number = FIRST_ROWS,
): readonly T[] {
  const [shown, setShown] = useState({ key, count: first });
  if (shown.key !== key) setShown({ key, count: first });
  const count = shown.key === key ? shown.count : first;
  const whole = count >= rows.length;

  useEffect(() => {
    if (whole) return;
    const timer = setTimeout(() => {
      setShown((now) => (now.key === key ? { key, count: now.count + MORE_ROWS } : now));
    }, 0);
    return () => clearTimeout(timer);
  }, [key, count, whole]);

  return whole ? rows : rows.slice(0, count);
}
