// The question and answer vocabulary shared by tests, practice and results.

export const questionTypes = [
  "single_choice",
  "multi_select",
  "true_false",
  "fill_blank",
  "matching_set",
  "short_answer",
  "programming",
] as const;
export type QuestionType = (typeof questionTypes)[number];

export interface Pair {
  leftId: string;
  rightId: string;
}

export type Answer =
  | null
  | { kind: "options"; optionIds: string[] }
  | { kind: "boolean"; value: boolean }
  | { kind: "text"; text: string }
  | { kind: "pairs"; pairs: Pair[] };

export type AnswerKind = Exclude<Answer, null>["kind"];

export const maxTextLength = 5000;

export interface LabelledEntry {
  id: string;
  text: string;
}

export interface Criterion {
  id: string;
  description: string;
  marks: number;
}

export interface MatchingPair {
  id: string;
  description: string;
  marks: number;
  leftId: string;
  rightId: string;
  chapterKey: string;
  outcomeKeys: string[];
}

export type ProgrammingLanguage = "html" | "javascript" | "php" | "sql";

// Key fields are optional: the body served to a student carries none of them.
export type QuestionBody =
  | { type: "single_choice"; options: LabelledEntry[]; correctOptionId?: string }
  | {
      type: "multi_select";
      options: LabelledEntry[];
      requiredSelections: number;
      shape?: string;
      correctOptionIds?: string[];
    }
  | { type: "true_false"; value?: boolean }
  | { type: "fill_blank"; acceptedAnswers?: string[] }
  | { type: "matching_set"; left: LabelledEntry[]; right: LabelledEntry[]; pairs?: MatchingPair[] }
  | { type: "short_answer"; modelAnswer?: string; criteria?: Criterion[] }
  | {
      type: "programming";
      language: ProgrammingLanguage;
      starterCode: string;
      modelAnswer?: string;
      criteria?: Criterion[];
    };

export interface Question {
  stem: string;
  marks: number;
  body: QuestionBody;
}

export interface AttemptItem {
  sectionId: string;
  chapterKey: string;
  questionId: string;
  versionId: string;
  marks: number;
  responseType: QuestionType;
}

export interface ChoiceGroup {
  sectionId: string;
  poolId: string | null;
  counted: number;
  itemIndexes: number[];
}

export interface ReviewKey {
  explanation: string;
  correctOptionIds: string[] | null;
  correctValue: boolean | null;
  modelAnswer: string | null;
}

export interface PracticeFeedback {
  correct: boolean | null;
  awarded: number | null;
  explanation: string;
  correctOptionIds: string[] | null;
  correctValue: boolean | null;
  modelAnswer: string | null;
  selfAssessedMarks: number | null;
  teacherMarks: number | null;
  counted: boolean;
}

export interface ResultCriterion {
  id: string;
  description: string;
  max: number;
  awarded: number;
}

export interface ResultItem {
  awarded: number;
  max: number;
  counted: boolean;
  withheld: boolean;
  review: { question: Question; answer: Answer; key: ReviewKey | null } | null;
  feedback: string | null;
  criteria: ResultCriterion[];
}

export const answerKindOf: Record<QuestionType, AnswerKind> = {
  single_choice: "options",
  multi_select: "options",
  true_false: "boolean",
  fill_blank: "text",
  matching_set: "pairs",
  short_answer: "text",
  programming: "text",
};
