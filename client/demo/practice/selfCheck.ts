import type { AttemptRecord } from "../../core/service";
import { isRecord, refusal, type DemoReply } from "../http";
import type { PracticeFeedback } from "../../shared/model/types";

// A student's own marks for a written answer of a closed practice attempt.

/**
 * The item and marks a self-check names, or the refusal its fields earn: only an item nobody
 * can mark automatically, counted in the attempt, and whole marks up to the item's own.
 */
export function readSelfCheck(
  record: AttemptRecord,
  feedbackAt: (index: number) => PracticeFeedback,
  body: unknown,
): { index: number; marks: number } | DemoReply {
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["itemIndex"]);
  const index = body.itemIndex;
  const marks = body.awardedMarks;
  if (!Number.isInteger(index) || (index as number) < 0 || (index as number) >= record.items.length)
    return refusal(400, "VALIDATION_FAILED", ["itemIndex"]);
  const i = index as number;
  const item = record.items[i]!;
  const f = feedbackAt(i);
  if (f.correct !== null || !f.counted) return refusal(400, "VALIDATION_FAILED", ["itemIndex"]);
  if (!Number.isInteger(marks) || (marks as number) < 0 || (marks as number) > item.marks)
    return refusal(400, "VALIDATION_FAILED", ["awardedMarks"]);
  return { index: i, marks: marks as number };
}
