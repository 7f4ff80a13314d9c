import type { Answer, PracticeFeedback, QuestionBody, ResultItem, ReviewKey } from "./types";

export type BooleanLabel = (value: boolean) => string;

function optionsOf(body: QuestionBody): { id: string; text: string }[] | null {
  return body.type === "single_choice" || body.type === "multi_select" ? body.options : null;
}

function textOf(entries: readonly { id: string; text: string }[], id: string): string {
  return entries.find((e) => e.id === id)?.text ?? id;
}

export function answerText(body: QuestionBody, answer: Answer, label: BooleanLabel): string | null {
  if (answer === null) return null;
  switch (answer.kind) {
    case "boolean":
      return label(answer.value);
    case "text":
      return answer.text.trim() === "" ? null : answer.text;
    case "options": {
      const options = optionsOf(body);
      if (!options || answer.optionIds.length === 0) return null;
      return answer.optionIds.map((id) => textOf(options, id)).join(", ");
    }
    case "pairs":
      if (body.type !== "matching_set" || answer.pairs.length === 0) return null;
      return answer.pairs
        .map((p) => `${textOf(body.left, p.leftId)} → ${textOf(body.right, p.rightId)}`)
        .join("\n");
  }
}

export function keyText(
  body: QuestionBody,
  correctOptionIds: readonly string[] | null,
  correctValue: boolean | null,
  label: BooleanLabel,
): string | null {
  if (correctValue !== null) return label(correctValue);
  const options = optionsOf(body);
  if (!options || !correctOptionIds || correctOptionIds.length === 0) return null;
  return correctOptionIds.map((id) => textOf(options, id)).join(", ");
}

export type SelfCheckState = "selfCheck" | "correct" | "unanswered" | "wrong";

export interface SelfCheckView {
  mine: string | null;
  key: string | null;
  keyKind: "model" | "key" | null;
  state: SelfCheckState;
  partMarks: number | null;
  explanation: string | null;
  explanationOpen: boolean;
}

type FeedbackPart = Pick<
  PracticeFeedback,
  "correct" | "awarded" | "explanation" | "correctOptionIds" | "correctValue" | "modelAnswer"
>;

export function selfCheckView(
  body: QuestionBody,
  answer: Answer,
  feedback: FeedbackPart,
  label: BooleanLabel,
): SelfCheckView {
  const mine = answerText(body, answer, label);
  const fromKey = keyText(body, feedback.correctOptionIds, feedback.correctValue, label);
  const key = fromKey ?? feedback.modelAnswer;
  const state: SelfCheckState =
    feedback.correct === null
      ? "selfCheck"
      : feedback.correct
        ? "correct"
        : mine === null
          ? "unanswered"
          : "wrong";
  return {
    mine,
    key,
    keyKind: key === null ? null : fromKey === null ? "model" : "key",
    state,
    partMarks:
      state === "wrong" && feedback.awarded !== null && feedback.awarded > 0
        ? feedback.awarded
        : null,
    explanation: feedback.explanation.trim() === "" ? null : feedback.explanation,
    explanationOpen: feedback.correct !== true,
  };
}

export type Tone = "full" | "partial" | "none" | "notCounted";

export function tone(item: Pick<ResultItem, "counted" | "max" | "awarded">): Tone {
  if (!item.counted) return "notCounted";
  if (item.max > 0 && item.awarded >= item.max) return "full";
  return item.awarded > 0 ? "partial" : "none";
}

export interface FeedbackCard {
  number: number;
  total: number;
  counted: boolean;
  tone: Tone;
  awarded: number;
  max: number;
  withheld: boolean;
  feedbackLines: string[];
  criteria: {
    id: string;
    description: string | null;
    number: number;
    awarded: number;
    max: number;
  }[];
}

export function feedbackCards(items: readonly ResultItem[]): FeedbackCard[] {
  return items.map((item, i) => {
    const withheld = item.withheld === true;
    const text = (item.feedback ?? "").replace(/\r\n?/g, "\n").trim();
    return {
      number: i + 1,
      total: items.length,
      counted: item.counted,
      tone: tone(item),
      awarded: item.awarded,
      max: item.max,
      withheld,
      feedbackLines: withheld || text === "" ? [] : text.split("\n"),
      criteria: item.counted
        ? item.criteria.map((c, position) => ({
            id: c.id,
            description: withheld || c.description.trim() === "" ? null : c.description.trim(),
            number: position + 1,
            awarded: c.awarded,
            max: c.max,
          }))
        : [],
    };
  });
}

export interface ReviewEntry {
  stem: string;
  mine: string | null;
  key: string | null;
  keyKind: "model" | "key" | null;
  explanation: string | null;
}

export function reviewEntry(
  review: NonNullable<ResultItem["review"]>,
  label: BooleanLabel,
): ReviewEntry {
  const key: ReviewKey = review.key ?? {
    explanation: "",
    correctOptionIds: null,
    correctValue: null,
    modelAnswer: null,
  };
  const view = selfCheckView(
    review.question.body,
    review.answer,
    { ...key, correct: null, awarded: null },
    label,
  );
  const hasKey = review.key !== null;
  return {
    stem: review.question.stem,
    mine: view.mine,
    key: hasKey ? view.key : null,
    keyKind: hasKey ? view.keyKind : null,
    explanation: hasKey ? view.explanation : null,
  };
}
