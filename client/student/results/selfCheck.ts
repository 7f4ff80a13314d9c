import type { PracticeResult } from "../../core/service/catalogue/records";
import { isAnswered } from "../../shared/model/answers";

export type SelfCheckOffer =
  /** Nothing to show: auto-marked, not counted, not a written type, or nothing to check against. */
  | { kind: "none" }
  | { kind: "teacher"; teacher: number; own: number | null; max: number }
  | { kind: "saved"; own: number; max: number }
  /** Buttons for 0 to max; `open` is false while they may not be used. */
  | { kind: "offer"; max: number; open: boolean };

const num = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? v : null);

/** What the self-check box of one item shows, and whether its mark buttons may be used. */
export function selfCheckOffer(
  result: PracticeResult,
  index: number,
  blocked: boolean,
): SelfCheckOffer {
  const item = result.attempt.items[index];
  const f = result.feedback[index];
  if (!item || !f) return { kind: "none" };
  const written = item.responseType === "short_answer" || item.responseType === "programming";
  if (!written || f.counted === false || f.correct !== null) return { kind: "none" };
  const max = num(result.questions[index]?.marks) ?? num(item.marks) ?? 0;
  const teacher = num(f.teacherMarks);
  const own = num(f.selfAssessedMarks);
  if (teacher !== null) return { kind: "teacher", teacher, own, max };
  if (own !== null) return { kind: "saved", own, max };
  const model = typeof f.modelAnswer === "string" && f.modelAnswer.trim() !== "";
  if (!model) return { kind: "none" };
  // A blank answer has nothing to check: no marks are offered for it.
  if (!isAnswered(result.attempt.answers[index])) return { kind: "none" };
  const closed = result.attempt.purpose === "practice" && result.attempt.state !== "in_progress";
  return { kind: "offer", max, open: closed && !blocked };
}

/** Marks that may be sent for an item: a whole number from 0 to the question's marks. */
export function marksAllowed(offer: SelfCheckOffer, marks: number): boolean {
  return (
    offer.kind === "offer" &&
    offer.open &&
    Number.isInteger(marks) &&
    marks >= 0 &&
    marks <= offer.max
  );
}
