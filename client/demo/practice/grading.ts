import { countedFlags } from "../../shared/model/choiceGroups";
import { isAnswered } from "../../shared/model/answers";
import { autoMark, reviewKeyOf } from "../../shared/model/marking";
import type { Answer, AttemptItem, PracticeFeedback, QuestionBody } from "../../shared/model/types";
import type { AttemptRecord } from "../../core/service";

/** The authored body and explanation behind one item, or null when the version is unknown. */
export type KeyLookup = (item: AttemptItem) => { body: QuestionBody; explanation: string } | null;

/** Marks a person gave: a student's own check in practice, a teacher's elsewhere. */
export interface PersonMarks {
  selfAssessed: ReadonlyMap<number, number>;
  teacher: ReadonlyMap<number, number>;
}

export const NO_MARKS: PersonMarks = { selfAssessed: new Map(), teacher: new Map() };

/** The feedback of every item of a closed attempt, from its answers and keys. */
export function feedbackOf(
  record: Pick<AttemptRecord, "items" | "answers" | "choiceGroups" | "countMarked">,
  keys: KeyLookup,
  marks: PersonMarks = NO_MARKS,
): PracticeFeedback[] {
  const counted = countedFlags(
    record.choiceGroups,
    record.items.length,
    (i) => isAnswered(record.answers[i]),
    record.countMarked,
  );
  return record.items.map((item, i) => {
    const key = keys(item);
    const answer: Answer = record.answers[i] ?? null;
    const marking = key ? autoMark(key.body, answer, item.marks) : { correct: null, awarded: null };
    const review = key
      ? reviewKeyOf(key.body, key.explanation)
      : { explanation: "", correctOptionIds: null, correctValue: null, modelAnswer: null };
    return {
      correct: marking.correct,
      awarded: marking.awarded,
      explanation: review.explanation,
      correctOptionIds: review.correctOptionIds,
      correctValue: review.correctValue,
      modelAnswer: review.modelAnswer,
      selfAssessedMarks: marks.selfAssessed.get(i) ?? null,
      teacherMarks: marks.teacher.get(i) ?? null,
      counted: counted[i] ?? true,
    };
  });
}

export interface GradedTotals {
  objectiveMarks: number;
  objectiveMaxMarks: number;
  selfAssessedMarks: number;
  teacherAssessedMarks: number;
}

export function totalsOf(
  items: readonly AttemptItem[],
  feedback: readonly PracticeFeedback[],
): GradedTotals {
  const totals = {
    objectiveMarks: 0,
    objectiveMaxMarks: 0,
    selfAssessedMarks: 0,
    teacherAssessedMarks: 0,
  };
  feedback.forEach((f, i) => {
    if (!f.counted) return;
    if (f.correct !== null) {
      totals.objectiveMarks += f.awarded ?? 0;
      totals.objectiveMaxMarks += items[i]?.marks ?? 0;
    }
    totals.selfAssessedMarks += f.selfAssessedMarks ?? 0;
    totals.teacherAssessedMarks += f.teacherMarks ?? 0;
  });
  return totals;
}

/**
 * The graded part of one item for progress figures: auto-checked or teacher-marked items only;
 * a student's own mark never counts.
 */
export function gradedOf(
  f: PracticeFeedback,
  marks: number,
): { awarded: number; max: number } | null {
  if (!f.counted) return null;
  if (f.teacherMarks !== null) return { awarded: f.teacherMarks, max: marks };
  if (f.correct === null) return null;
  return { awarded: f.awarded ?? (f.correct ? marks : 0), max: marks };
}
