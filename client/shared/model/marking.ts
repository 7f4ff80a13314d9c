import { isAnswered } from "./answers";
import type { Answer, QuestionBody, ReviewKey } from "./types";

export interface Marking {
  /** Null when the type is not marked automatically (written answers). */
  correct: boolean | null;
  awarded: number | null;
}

// Shares of marks stay readable: two decimal places at most.
const share = (marks: number, part: number, whole: number): number =>
  whole <= 0 ? 0 : Math.round(((marks * part) / whole) * 100) / 100;

const normalised = (text: string): string => text.trim().replace(/\s+/g, " ").toLowerCase();

/**
 * How the service marks an answer against the authored body (keys included). Written types wait
 * for a person; no answer earns nothing; a multiple select earns its share for each right option
 * unless a wrong one is chosen; a match earns its share for each right pair.
 */
export function autoMark(body: QuestionBody, answer: Answer | undefined, marks: number): Marking {
  if (body.type === "short_answer" || body.type === "programming")
    return { correct: null, awarded: null };
  const given = answer ?? null;
  if (!isAnswered(given)) return { correct: false, awarded: 0 };
  const all = (ok: boolean): Marking => ({ correct: ok, awarded: ok ? marks : 0 });
  switch (body.type) {
    case "single_choice":
      return all(
        given?.kind === "options" &&
          given.optionIds.length === 1 &&
          given.optionIds[0] === body.correctOptionId,
      );
    case "multi_select": {
      if (given?.kind !== "options") return all(false);
      const key = new Set(body.correctOptionIds ?? []);
      const chosen = new Set(given.optionIds);
      if ([...chosen].some((id) => !key.has(id))) return all(false);
      const right = chosen.size;
      return {
        correct: right === key.size && key.size > 0,
        awarded: share(marks, right, key.size),
      };
    }
    case "true_false":
      return all(given?.kind === "boolean" && given.value === body.value);
    case "fill_blank":
      return all(
        given?.kind === "text" &&
          (body.acceptedAnswers ?? []).some((a) => normalised(a) === normalised(given.text)),
      );
    case "matching_set": {
      if (given?.kind !== "pairs") return all(false);
      const key = body.pairs ?? [];
      const right = key.filter((p) =>
        given.pairs.some((g) => g.leftId === p.leftId && g.rightId === p.rightId),
      ).length;
      return {
        correct: key.length > 0 && right === key.length,
        awarded: share(marks, right, key.length),
      };
    }
  }
}

function entryText(entries: readonly { id: string; text: string }[], id: string): string {
  return entries.find((e) => e.id === id)?.text ?? id;
}

/**
 * The key a review reveals. Types without options or a true/false value show their key as a
 * model answer: the accepted answers of a blank, the right pairs of a match.
 */
export function reviewKeyOf(body: QuestionBody, explanation: string): ReviewKey {
  const key: ReviewKey = {
    explanation,
    correctOptionIds: null,
    correctValue: null,
    modelAnswer: null,
  };
  switch (body.type) {
    case "single_choice":
      return { ...key, correctOptionIds: body.correctOptionId ? [body.correctOptionId] : null };
    case "multi_select":
      return {
        ...key,
        correctOptionIds: body.correctOptionIds ? [...body.correctOptionIds] : null,
      };
    case "true_false":
      return { ...key, correctValue: typeof body.value === "boolean" ? body.value : null };
    case "fill_blank":
      return {
        ...key,
        modelAnswer: body.acceptedAnswers?.length ? body.acceptedAnswers.join(" / ") : null,
      };
    case "matching_set":
      return {
        ...key,
        modelAnswer: body.pairs?.length
          ? body.pairs
              .map((p) => `${entryText(body.left, p.leftId)} → ${entryText(body.right, p.rightId)}`)
              .join("\n")
          : null,
      };
    case "short_answer":
    case "programming":
      return { ...key, modelAnswer: body.modelAnswer ?? null };
  }
}
