// The student's operations, one file a feature under studentOperations/; the group keeps their order.

import { studentAssignments } from "./studentOperations/assignments";
import { studentJournal } from "./studentOperations/journal";
import { studentPractice } from "./studentOperations/practice";
import { studentPracticals } from "./studentOperations/practicals";
import { studentQuestionReports } from "./studentOperations/questionReports";
import { studentResults } from "./studentOperations/results";

export * from "./studentOperations/assignments";
export * from "./studentOperations/practice";
export * from "./studentOperations/results";
export * from "./studentOperations/practicals";
export * from "./studentOperations/journal";
export * from "./studentOperations/questionReports";
// Shared with the teacher's groups, so declared under records/; the student's screens read them here.
export {
  journalCompletenessShape,
  journalEntryShape,
  rubricCriterionShape,
  type JournalCompleteness,
  type JournalEntry,
  type JournalEntryStatus,
  type RubricCriterion,
} from "./records";

export const student = {
  ...studentAssignments,
  ...studentPractice,
  ...studentResults,
  ...studentPracticals,
  ...studentJournal,
  ...studentQuestionReports,
};
