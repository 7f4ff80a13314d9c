import {
  MAX_EVIDENCE,
  type JournalEntry,
  type JournalEntryStatus,
} from "../../core/service/catalogue/student";
import { referenceSops } from "../../shared/journal/reference";

export { MAX_EVIDENCE };
export const COUNT_FROM = 16000;

export interface Journal {
  classroomId: string;
  standard: number;
  entries: JournalEntry[];
  total: number;
  met: boolean;
  unmet: string[];
  pending: number;
  signedOff: boolean;
}

export interface Sop {
  trackKey: string;
  sopKey: string;
}

/** What the editor of one journal remembers while the screen is open. */
export interface EditorMemory {
  picked: string | null;
  drafts: Readonly<Record<string, string>>;
}

export const EMPTY_MEMORY: EditorMemory = { picked: null, drafts: {} };

const STATUSES = new Set<JournalEntryStatus>(["pending", "accepted", "changes_requested"]);
const text = (v: unknown) => (typeof v === "string" ? v : "");
const count = (v: unknown) => (typeof v === "number" && Number.isFinite(v) && v >= 0 ? v : 0);

function readEntry(v: unknown): JournalEntry | null {
  if (typeof v !== "object" || v === null) return null;
  const e = v as Record<string, unknown>;
  if (typeof e.id !== "string" || typeof e.sopKey !== "string" || e.sopKey === "") return null;
  if (!STATUSES.has(e.status as JournalEntryStatus)) return null;
  return {
    id: e.id,
    trackKey: text(e.trackKey),
    sopKey: e.sopKey,
    version: Number.isInteger(e.version) ? (e.version as number) : 0,
    evidence: text(e.evidence),
    practicalAssignmentId:
      typeof e.practicalAssignmentId === "string" ? e.practicalAssignmentId : null,
    status: e.status as JournalEntryStatus,
    reviewReason: typeof e.reviewReason === "string" ? e.reviewReason : null,
    submittedAt: text(e.submittedAt),
    reviewedAt: typeof e.reviewedAt === "string" ? e.reviewedAt : null,
  };
}

// The list is outside input: a journal without a classroom cannot be written to or exported.
export function readJournals(value: unknown): Journal[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((v): Journal[] => {
    if (typeof v !== "object" || v === null) return [];
    const j = v as Record<string, unknown>;
    if (typeof j.classroomId !== "string" || j.classroomId === "") return [];
    const completeness = (typeof j.completeness === "object" && j.completeness) || {};
    const c = completeness as Record<string, unknown>;
    const signoff = j.signoff as Record<string, unknown> | null | undefined;
    return [
      {
        classroomId: j.classroomId,
        standard: count(j.standard),
        entries: Array.isArray(j.entries)
          ? j.entries.map(readEntry).filter((e): e is JournalEntry => e !== null)
          : [],
        total: count(c.total),
        met: c.met === true,
        unmet: Array.isArray(c.unmet)
          ? c.unmet.filter((u): u is string => typeof u === "string")
          : [],
        pending: count(j.pending),
        signedOff: typeof signoff === "object" && signoff !== null && signoff.state === "signed",
      },
    ];
  });
}

/** Each SOP's current entry: the one with the highest version. */
export function currentEntries(journal: Journal): Map<string, JournalEntry> {
  const current = new Map<string, JournalEntry>();
  for (const entry of journal.entries) {
    const seen = current.get(entry.sopKey);
    if (!seen || entry.version > seen.version) current.set(entry.sopKey, entry);
  }
  return current;
}

/**
 * The SOPs a new entry can be written for: the reference SOPs not yet accepted, then any other
 * SOP whose current entry waits or was sent back.
 */
export function openSops(journal: Journal): Sop[] {
  const current = currentEntries(journal);
  const reference = referenceSops(journal.standard);
  const known = new Set(reference.map((s) => s.sopKey));
  const open = reference.filter((s) => current.get(s.sopKey)?.status !== "accepted");
  for (const entry of current.values()) {
    if (!known.has(entry.sopKey) && entry.status !== "accepted") {
      open.push({ trackKey: entry.trackKey, sopKey: entry.sopKey });
    }
  }
  return open;
}

/** The student's pick while it is still open; else the first open SOP without any entry, else the first open SOP. */
export function selectedSop(journal: Journal, picked: string | null): Sop | null {
  const open = openSops(journal);
  const chosen = picked === null ? undefined : open.find((s) => s.sopKey === picked);
  if (chosen) return chosen;
  const current = currentEntries(journal);
  return open.find((s) => !current.has(s.sopKey)) ?? open[0] ?? null;
}

export function canWrite(journal: Journal, sop: Sop | null): boolean {
  if (journal.signedOff || sop === null) return false;
  const status = currentEntries(journal).get(sop.sopKey)?.status;
  return status !== "accepted" && status !== "pending";
}

/** The student's unsaved draft, else a sent-back entry's evidence to start from, else nothing. */
export function shownText(journal: Journal, sop: Sop | null, memory: EditorMemory): string {
  if (sop === null) return "";
  const draft = memory.drafts[sop.sopKey];
  if (draft !== undefined) return draft;
  const entry = currentEntries(journal).get(sop.sopKey);
  return entry?.status === "changes_requested" ? entry.evidence : "";
}

export function expectedVersion(journal: Journal, sop: Sop): number {
  return currentEntries(journal).get(sop.sopKey)?.version ?? 0;
}

/** Characters as the service counts them: code points, not UTF-16 units. */
export function characters(text: string): number {
  let n = 0;
  for (const _ of text) n += 1;
  return n;
}

export function canSend(evidence: string): boolean {
  return evidence.trim() !== "" && characters(evidence) <= MAX_EVIDENCE;
}
