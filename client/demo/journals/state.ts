import type {
  JournalCompleteness,
  JournalEntryStatus,
  StudentJournal,
} from "../../core/service/catalogue/student";
import { JOURNAL_REFERENCE, referenceSops } from "../../shared/journal/reference";
import type { DemoWorld } from "../world/world";

export interface DemoJournalEntry {
  id: string;
  trackKey: string;
  sopKey: string;
  version: number;
  evidence: string;
  practicalAssignmentId: string | null;
  status: JournalEntryStatus;
  reviewReason: string | null;
  submittedAt: string;
  reviewedAt: string | null;
  reviewerMembershipId: string | null;
}

export interface DemoJournalSignoff {
  id: string;
  membershipId: string;
  state: "signed" | "reopened";
  activities: number;
  snapshotHash: string;
  signedAt: string;
  signedByMembershipId: string;
  reopenedAt: string | null;
  reopenReason: string | null;
}

export interface DemoJournalEvent {
  at: string;
  kind: "submitted" | "accepted" | "changes_requested" | "signed" | "reopened";
  byMembershipId: string;
  entryId: string | null;
  reason: string | null;
}

// One student's journal in one classroom. Every version a student sends stays in `entries`; the
// highest version of an SOP is its current entry.
export interface DemoJournal {
  id: string;
  classroomId: string;
  membershipId: string;
  standard: 11 | 12;
  entries: DemoJournalEntry[];
  history: DemoJournalEvent[];
  signoff: DemoJournalSignoff | null;
}

export interface DemoJournals {
  journals: DemoJournal[];
}

/** The students' journals; the world seeds them on first use. */
export function journalsArea(world: DemoWorld): DemoJournals {
  return world.area("journals", () => ({ journals: [] }));
}

/** The current entry of each SOP: its highest version. */
export function currentEntries(journal: DemoJournal): DemoJournalEntry[] {
  const bySop = new Map<string, DemoJournalEntry>();
  for (const entry of journal.entries) {
    const seen = bySop.get(entry.sopKey);
    if (!seen || entry.version > seen.version) bySop.set(entry.sopKey, entry);
  }
  return [...bySop.values()];
}

const STD12_BUCKETS: readonly (readonly [string, number])[] = [
  ["xii-sop-web-designing", 5],
  ["xii-sop-javascript", 4],
  ["xii-sop-php", 3],
];
const STD12_TOTAL = 12;
const STD11_TRACKS = 4;

export function completenessOf(journal: DemoJournal): JournalCompleteness {
  const reference = new Set(referenceSops(journal.standard).map((s) => s.sopKey));
  const accepted = currentEntries(journal).filter(
    (e) => e.status === "accepted" && reference.has(e.sopKey),
  );
  const byTrack: Record<string, number> = {};
  for (const [track] of JOURNAL_REFERENCE[journal.standard]) byTrack[track] = 0;
  for (const e of accepted) byTrack[e.trackKey] = (byTrack[e.trackKey] ?? 0) + 1;
  const unmet: string[] = [];
  if (journal.standard === 11) {
    const tracks = Object.values(byTrack).filter((n) => n > 0).length;
    if (tracks < STD11_TRACKS) unmet.push(`tracks:${tracks}/${STD11_TRACKS}`);
  } else {
    for (const [track, need] of STD12_BUCKETS) {
      const have = byTrack[track] ?? 0;
      if (have < need) unmet.push(`bucket:${track}:${have}/${need}`);
    }
    if (accepted.length < STD12_TOTAL) unmet.push(`total:${accepted.length}/${STD12_TOTAL}`);
  }
  return { met: unmet.length === 0, total: accepted.length, byTrack, unmet };
}

export function pendingCount(journal: DemoJournal): number {
  return currentEntries(journal).filter((e) => e.status === "pending").length;
}

export function isSignedOff(journal: DemoJournal): boolean {
  return journal.signoff?.state === "signed";
}

// The student's own view: every entry they sent, newest version of each SOP first in syllabus
// order, with what the service computes.
export function studentView(journal: DemoJournal): StudentJournal {
  const order = new Map(referenceSops(journal.standard).map((s, i) => [s.sopKey, i]));
  const entries = [...journal.entries]
    .sort(
      (a, b) =>
        (order.get(a.sopKey) ?? order.size) - (order.get(b.sopKey) ?? order.size) ||
        a.sopKey.localeCompare(b.sopKey) ||
        b.version - a.version,
    )
    .map((e) => ({
      id: e.id,
      trackKey: e.trackKey,
      sopKey: e.sopKey,
      version: e.version,
      evidence: e.evidence,
      practicalAssignmentId: e.practicalAssignmentId,
      status: e.status,
      reviewReason: e.reviewReason,
      submittedAt: e.submittedAt,
      reviewedAt: e.reviewedAt,
    }));
  return {
    classroomId: journal.classroomId,
    standard: journal.standard,
    entries,
    completeness: completenessOf(journal),
    pending: pendingCount(journal),
    signoff: journal.signoff ? { ...journal.signoff } : null,
  };
}
