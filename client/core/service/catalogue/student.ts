// The student's operations, one file a feature under student/; the group keeps their order.

import { studentAssignments } from "./student/assignments";
import { studentJournal } from "./student/journal";
import { studentPractice } from "./student/practice";
import { studentPracticals } from "./student/practicals";
import { studentQuestionReports } from "./student/questionReports";
import { studentResults } from "./student/results";

export * from "./student/assignments";
export * from "./student/practice";
export * from "./student/results";
export * from "./student/practicals";
export * from "./student/journal";
export * from "./student/questionReports";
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
