import { teacherAnnouncements } from "./teacher/announcements";
import { teacherClasses } from "./teacher/classes";
import { teacherGrading } from "./teacher/grading";
import { teacherJournals } from "./teacher/journals";
import { teacherPracticals } from "./teacher/practicals";

export * from "./teacher/classes";
export * from "./teacher/grading";
export * from "./teacher/practicals";
export * from "./teacher/journals";

// Classes, papers, class tests, grading, practicals and journals of a teacher, one file a feature
// under teacher/; the group keeps their order.
export const teacher = {
  ...teacherClasses,
  ...teacherGrading,
  ...teacherAnnouncements,
  ...teacherPracticals,
  ...teacherJournals,
};
