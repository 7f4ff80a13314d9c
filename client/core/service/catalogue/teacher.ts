import { teacherAnnouncements } from "./teacherOperations/announcements";
import { teacherClasses } from "./teacherOperations/classes";
import { teacherGrading } from "./teacherOperations/grading";
import { teacherJournals } from "./teacherOperations/journals";
import { teacherPracticals } from "./teacherOperations/practicals";

export * from "./teacherOperations/classes";
export * from "./teacherOperations/grading";
export * from "./teacherOperations/practicals";
export * from "./teacherOperations/journals";

// Classes, papers, class tests, grading, practicals and journals of a teacher, one file a feature
// under teacherOperations/; the group keeps their order.
export const teacher = {
  ...teacherClasses,
  ...teacherGrading,
  ...teacherAnnouncements,
  ...teacherPracticals,
  ...teacherJournals,
};
