// The wire's shared vocabulary: ids, times, levels, locales, and the question model it reuses.

import { str, oneOf, nullable, record } from "../../shape";
import { questionTypes } from "../../../../shared/model/types";

export type Id = string;
export type IsoTime = string;
export type IsoDate = string;
export type ClassLevel = 11 | 12;
export type Locale = "en" | "mr";
export type Role = "student" | "teacher" | "school_admin";

export interface LocalizedText {
  en: string;
  mr: string | null;
}

// The question and answer vocabulary is the model's; the wire records reuse it.
export type {
  Answer,
  AttemptItem,
  ChoiceGroup,
  MatchingPair,
  PracticeFeedback,
  ProgrammingLanguage,
  Question,
  QuestionBody,
  QuestionType,
  ResultItem,
  ReviewKey,
} from "../../../../shared/model/types";
export type {
  Criterion as MarkingCriterion,
  LabelledEntry as ChoiceOption,
  ResultCriterion as CriterionMark,
} from "../../../../shared/model/types";

// How each answer is read.
export const questionTypeShape = oneOf(...questionTypes);
export const classLevelShape = oneOf(11, 12);

export const localizedTextShape = record<LocalizedText>({
  en: str,
  mr: nullable(str),
});
