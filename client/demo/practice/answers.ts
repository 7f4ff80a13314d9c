import type { Answer, QuestionBody } from "../../shared/model/types";

/** The answer the key asks for; written types get a fair attempt at the model answer. */
export function rightAnswer(body: QuestionBody): Answer {
  switch (body.type) {
    case "single_choice":
      return { kind: "options", optionIds: [body.correctOptionId ?? body.options[0]!.id] };
    case "multi_select":
      return { kind: "options", optionIds: [...(body.correctOptionIds ?? [])].sort() };
    case "true_false":
      return { kind: "boolean", value: body.value ?? true };
    case "fill_blank":
      return { kind: "text", text: body.acceptedAnswers?.[0] ?? "" };
    case "matching_set":
      return {
        kind: "pairs",
        pairs: (body.pairs ?? []).map((p) => ({ leftId: p.leftId, rightId: p.rightId })),
      };
    case "short_answer":
    case "programming":
      return { kind: "text", text: body.modelAnswer ?? "" };
  }
}

/** A wrong answer of the right shape, as a student who mixed things up would give. */
export function wrongAnswer(body: QuestionBody): Answer {
  switch (body.type) {
    case "single_choice": {
      const wrong = body.options.find((o) => o.id !== body.correctOptionId);
      return { kind: "options", optionIds: [(wrong ?? body.options[0]!).id] };
    }
    case "multi_select": {
      const key = new Set(body.correctOptionIds ?? []);
      const wrong = body.options.filter((o) => !key.has(o.id)).slice(0, body.requiredSelections);
      return { kind: "options", optionIds: wrong.map((o) => o.id).sort() };
    }
    case "true_false":
      return { kind: "boolean", value: !(body.value ?? true) };
    case "fill_blank":
      return { kind: "text", text: "I am not sure" };
    case "matching_set": {
      // Every left item matched to the next one's partner.
      const pairs = body.pairs ?? [];
      return {
        kind: "pairs",
        pairs: pairs.map((p, i) => ({
          leftId: p.leftId,
          rightId: pairs[(i + 1) % pairs.length]!.rightId,
        })),
      };
    }
    case "short_answer":
      return { kind: "text", text: "It is used in computers." };
    case "programming":
      return { kind: "text", text: body.starterCode || "<p>Hello</p>" };
  }
}
