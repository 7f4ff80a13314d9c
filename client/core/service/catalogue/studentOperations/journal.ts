// The student's practical journals: entries, completeness and the export.

import { str, filled, num, nullable, list, record, required } from "../../shape";
import { classLevelShape, journalCompletenessShape, journalEntryShape } from "../records";
import { member, textOf } from "../../mapping";
import { op } from "../../operation";
import type { ClassLevel, Id, JournalCompleteness, JournalEntry } from "../records";

export interface StudentJournal {
  classroomId: Id;
  standard: ClassLevel;
  entries: JournalEntry[];
  completeness: JournalCompleteness;
  pending: number;
  signoff: { state: string; [other: string]: unknown } | null;
}

export interface NewJournalEntry {
  trackKey: string;
  sopKey: string;
  evidence: string;
  expectedVersion: number;
  practicalAssignmentId: Id | null;
}

// How each answer is read.
export const studentJournalShape = record<StudentJournal>({
  // A journal without its classroom can be neither written to nor exported.
  classroomId: required(filled),
  standard: classLevelShape,
  entries: list(journalEntryShape),
  completeness: journalCompletenessShape,
  pending: num,
  signoff: nullable(
    record<NonNullable<StudentJournal["signoff"]>>({
      state: str,
    }),
  ),
});

export const studentJournal = {
  journals: op<(schoolId: Id) => StudentJournal[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/journals",
    args: ["schoolId"],
    value: member("journals", list(studentJournalShape)),
  }),
  submitJournalEntry: op<(schoolId: Id, classroomId: Id, request: NewJournalEntry) => void>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/classrooms/{classroomId}/journal/entries",
    args: ["schoolId", "classroomId", "request"],
    body: "request",
    value: "none",
  }),
  journalCsv: op<(schoolId: Id, classroomId: Id) => string>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/classrooms/{classroomId}/journal/export",
    args: ["schoolId", "classroomId"],
    value: textOf("text/csv"),
  }),
};
