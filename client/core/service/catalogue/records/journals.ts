// Practical journal entries and their completeness, as the student and the teacher both read them.

import { str, filled, num, bool, oneOf, nullable, list, dict, record, required } from "../../shape";
import type { Id, IsoTime } from "./common";

export type JournalEntryStatus = "pending" | "accepted" | "changes_requested";

export interface JournalEntry {
  id: Id;
  trackKey: string;
  sopKey: string;
  version: number;
  evidence: string;
  practicalAssignmentId: Id | null;
  status: JournalEntryStatus;
  reviewReason: string | null;
  submittedAt: IsoTime;
  reviewedAt: IsoTime | null;
}

export interface JournalCompleteness {
  met: boolean;
  total: number;
  byTrack: Record<string, number>;
  unmet: string[];
}

export const journalEntryShape = record<JournalEntry>({
  id: required(str),
  trackKey: str,
  sopKey: filled,
  version: num,
  evidence: str,
  practicalAssignmentId: nullable(str),
  status: oneOf("changes_requested", "pending", "accepted"),
  reviewReason: nullable(str),
  submittedAt: str,
  reviewedAt: nullable(str),
});

export const journalCompletenessShape = record<JournalCompleteness>({
  met: bool,
  total: num,
  byTrack: dict(num),
  unmet: list(str),
});
