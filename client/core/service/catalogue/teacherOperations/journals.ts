// A student's practical journal as the teacher reviews and signs it.

import { str, num, anything, oneOf, nullable, list, record, required } from "../../shape";
import { classLevelShape, journalCompletenessShape, journalEntryShape } from "../records";
import { read } from "../../mapping";
import { op } from "../../operation";
import type { Id, IsoTime, JournalCompleteness, JournalEntry } from "../records";

export interface JournalSignoff {
  id: Id;
  membershipId: Id;
  state: "signed" | "reopened";
  activities: unknown;
  snapshotHash: string;
  signedAt: IsoTime;
}

export interface MemberJournal {
  classroomId: Id;
  membershipId: Id;
  standard: 11 | 12;
  entries: JournalEntry[];
  history: unknown;
  pending: number;
  completeness: JournalCompleteness;
  signoff: JournalSignoff | null;
}

export type JournalDecision = "accepted" | "changes_requested";

// How each answer is read.
export const journalSignoffShape = record<JournalSignoff>({
  id: required(str),
  membershipId: required(str),
  state: oneOf("signed", "reopened"),
  activities: anything,
  snapshotHash: str,
  signedAt: str,
});

export const memberJournalShape = record<MemberJournal>({
  classroomId: str,
  membershipId: required(str),
  standard: classLevelShape,
  entries: list(journalEntryShape),
  history: anything,
  pending: num,
  completeness: journalCompletenessShape,
  signoff: nullable(journalSignoffShape),
});

export const teacherJournals = {
  journal: op<(schoolId: Id, classroomId: Id, membershipId: Id) => MemberJournal>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/classrooms/{classroomId}/journal",
    args: ["schoolId", "classroomId", "membershipId"],
    query: ["membershipId"],
    value: read(memberJournalShape),
  }),
  reviewJournalEntry: op<
    (schoolId: Id, entryId: Id, decision: JournalDecision, reason: string | null) => void
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/journal-entries/{entryId}/review",
    args: ["schoolId", "entryId", "decision", "reason"],
    body: ["decision", "reason"],
    value: "none",
  }),
};
