// How the question and answer model's records are read when they arrive in an answer.

import { readAnswer } from "../../../shared/model/answers";
import type {
  Answer,
  Criterion,
  LabelledEntry,
  MatchingPair,
  Question,
  QuestionBody,
  ResultCriterion,
  ResultItem,
  ReviewKey,
} from "../../../shared/model/types";
import { UnreadableAnswer } from "../readers";
import {
  bool,
  list,
  nullable,
  num,
  oneOf,
  optional,
  record,
  required,
  str,
  variant,
  type Check,
} from "../shape";

export const answerShape: Check<Answer> = (value, at) => {
  const answer = readAnswer(value === undefined ? null : value);
  if (answer === undefined) throw new UnreadableAnswer(`${at}: expected an answer`);
  return answer;
};

const labelledEntryShape = record<LabelledEntry>({ id: required(str), text: str });

const criterionShape = record<Criterion>({ id: required(str), description: str, marks: num });

const matchingPairShape = record<MatchingPair>({
  id: required(str),
  description: str,
  marks: num,
  leftId: str,
  rightId: str,
  chapterKey: str,
  outcomeKeys: list(str),
});

export const questionBodyShape = variant<QuestionBody, "type">("type", {
  single_choice: record({
    type: oneOf("single_choice"),
    options: list(labelledEntryShape),
    correctOptionId: optional(str),
  }),
  multi_select: record({
    type: oneOf("multi_select"),
    options: list(labelledEntryShape),
    requiredSelections: num,
    shape: optional(str),
    correctOptionIds: optional(list(str)),
  }),
  true_false: record({ type: oneOf("true_false"), value: optional(bool) }),
  fill_blank: record({ type: oneOf("fill_blank"), acceptedAnswers: optional(list(str)) }),
  matching_set: record({
    type: oneOf("matching_set"),
    left: list(labelledEntryShape),
    right: list(labelledEntryShape),
    pairs: optional(list(matchingPairShape)),
  }),
  short_answer: record({
    type: oneOf("short_answer"),
    modelAnswer: optional(str),
    criteria: optional(list(criterionShape)),
  }),
  programming: record({
    type: oneOf("programming"),
    language: oneOf("html", "javascript", "php", "sql"),
    starterCode: str,
    modelAnswer: optional(str),
    criteria: optional(list(criterionShape)),
  }),
});

export const questionShape = record<Question>({ stem: str, marks: num, body: questionBodyShape });

const reviewKeyShape = record<ReviewKey>({
  explanation: str,
  correctOptionIds: nullable(list(str)),
  correctValue: nullable(bool),
  modelAnswer: nullable(str),
});

const resultCriterionShape = record<ResultCriterion>({
  id: required(str),
  description: str,
  max: num,
  awarded: num,
});

export const resultItemShape = record<ResultItem>({
  awarded: num,
  max: num,
  counted: bool,
  withheld: bool,
  review: nullable(
    record<NonNullable<ResultItem["review"]>>({
      question: questionShape,
      answer: answerShape,
      key: nullable(reviewKeyShape),
    }),
  ),
  feedback: nullable(str),
  criteria: list(resultCriterionShape),
});
