import type { ClassLevel, Id } from "../../core/service/catalogue/records";
import type { QuestionBody, QuestionType } from "../../shared/model/types";

/** One version of a bank question as practice reads it, key included. */
export interface PracticeVersion {
  questionId: Id;
  versionId: Id;
  chapterKey: string;
  classLevel: ClassLevel;
  stem: string;
  marks: number;
  body: QuestionBody;
  explanation: string;
  exposureClass: "practice_enabled" | "held_assessment";
}

/**
 * What practice needs of the school's one question bank: the published versions in use, any
 * version by id (an old attempt keeps the version it was given), a level's chapters in textbook
 * order, and the note that a question's key has been shown to students.
 */
export interface PracticeBank {
  published(filter: {
    classLevel: ClassLevel;
    chapterKey?: string;
    type?: QuestionType;
  }): PracticeVersion[];
  version(versionId: Id): PracticeVersion | null;
  current(questionId: Id): PracticeVersion | null;
  chapters(level: ClassLevel): { key: string; title: string }[];
  markSolutionExposed(questionId: Id): void;
}
