import { answeredCount } from "../../shared/model/answers";
import type { AttemptRecord } from "../../core/service/catalogue/records";

/**
 * Adds a further page to the attempts shown. Pages of a moving list may repeat an attempt already
 * shown; the newer copy takes the old one's place instead of listing it twice.
 */
export function mergePage(
  shown: readonly AttemptRecord[],
  page: readonly AttemptRecord[],
): AttemptRecord[] {
  const merged = [...shown];
  const at = new Map(merged.map((a, i) => [a.id, i]));
  for (const attempt of page) {
    const i = at.get(attempt.id);
    if (i === undefined) {
      at.set(attempt.id, merged.length);
      merged.push(attempt);
    } else {
      merged[i] = attempt;
    }
  }
  return merged;
}

/** Answered questions (a text of spaces is no answer) and items of an attempt. */
export function answeredOf(attempt: Pick<AttemptRecord, "answers" | "items">): {
  answered: number;
  total: number;
} {
  return { answered: answeredCount(attempt.answers), total: attempt.items.length };
}
