import type { QuestionBody, ProgrammingLanguage } from "../../../shared/model/types";
import type { QuestionContent } from "../types";

// One authored question before it has outcomes, ids and a place in the bank.
export interface SeedQuestion {
  chapterKey: string;
  marks: number;
  stem: string;
  explanation: string;
  body: QuestionBody;
  difficulty: QuestionContent["difficulty"];
  cognitiveLevel: QuestionContent["cognitiveLevel"];
}

const letters = "abcdef";

function options(texts: readonly string[]) {
  return texts.map((text, i) => ({ id: letters[i]!, text }));
}

export function sc(
  chapterKey: string,
  stem: string,
  texts: [string, string, string, string],
  correct: "a" | "b" | "c" | "d",
  explanation: string,
): SeedQuestion {
  return {
    chapterKey,
    marks: 1,
    stem,
    explanation,
    body: { type: "single_choice", options: options(texts), correctOptionId: correct },
    difficulty: "easy",
    cognitiveLevel: "knowledge",
  };
}

export function tf(
  chapterKey: string,
  stem: string,
  value: boolean,
  explanation: string,
): SeedQuestion {
  return {
    chapterKey,
    marks: 1,
    stem,
    explanation,
    body: { type: "true_false", value },
    difficulty: "easy",
    cognitiveLevel: "knowledge",
  };
}

export function fb(
  chapterKey: string,
  stem: string,
  acceptedAnswers: string[],
  explanation: string,
): SeedQuestion {
  return {
    chapterKey,
    marks: 1,
    stem,
    explanation,
    body: { type: "fill_blank", acceptedAnswers },
    difficulty: "easy",
    cognitiveLevel: "knowledge",
  };
}

// Board pattern: two correct of five options for 2 marks.
export function ms2(
  chapterKey: string,
  stem: string,
  texts: [string, string, string, string, string],
  correct: [string, string],
  explanation: string,
): SeedQuestion {
  return {
    chapterKey,
    marks: 2,
    stem,
    explanation,
    body: {
      type: "multi_select",
      options: options(texts),
      requiredSelections: 2,
      shape: "mcq2",
      correctOptionIds: correct,
    },
    difficulty: "medium",
    cognitiveLevel: "understanding",
  };
}

// Board pattern: three correct of six options for 3 marks.
export function ms3(
  chapterKey: string,
  stem: string,
  texts: [string, string, string, string, string, string],
  correct: [string, string, string],
  explanation: string,
): SeedQuestion {
  return {
    chapterKey,
    marks: 3,
    stem,
    explanation,
    body: {
      type: "multi_select",
      options: options(texts),
      requiredSelections: 3,
      shape: "mcq3",
      correctOptionIds: correct,
    },
    difficulty: "medium",
    cognitiveLevel: "understanding",
  };
}

// Four pairs for 4 marks; `match[i]` is the number of the right item that left item i+1 matches.
export function mt(
  chapterKey: string,
  stem: string,
  left: [string, string, string, string],
  right: [string, string, string, string],
  match: [number, number, number, number],
  explanation: string,
): SeedQuestion {
  const ids = ["1", "2", "3", "4"];
  return {
    chapterKey,
    marks: 4,
    stem,
    explanation,
    body: {
      type: "matching_set",
      left: left.map((text, i) => ({ id: ids[i]!, text })),
      right: right.map((text, i) => ({ id: ids[i]!, text })),
      pairs: left.map((text, i) => ({
        id: `p${ids[i]}`,
        description: text,
        marks: 1,
        leftId: ids[i]!,
        rightId: String(match[i]),
        chapterKey,
        outcomeKeys: [],
      })),
    },
    difficulty: "medium",
    cognitiveLevel: "understanding",
  };
}

function criteria(points: [string, number][]) {
  return points.map(([description, marks], i) => ({ id: `c${i + 1}`, description, marks }));
}

export function sa(
  chapterKey: string,
  stem: string,
  modelAnswer: string,
  points: [string, number][],
  explanation: string,
): SeedQuestion {
  return {
    chapterKey,
    marks: points.reduce((sum, [, m]) => sum + m, 0),
    stem,
    explanation,
    body: { type: "short_answer", modelAnswer, criteria: criteria(points) },
    difficulty: "medium",
    cognitiveLevel: "understanding",
  };
}

export function pg(
  chapterKey: string,
  language: ProgrammingLanguage,
  stem: string,
  starterCode: string,
  modelAnswer: string,
  points: [string, number][],
  explanation: string,
): SeedQuestion {
  return {
    chapterKey,
    marks: points.reduce((sum, [, m]) => sum + m, 0),
    stem,
    explanation,
    body: { type: "programming", language, starterCode, modelAnswer, criteria: criteria(points) },
    difficulty: "hard",
    cognitiveLevel: "skill",
  };
}
