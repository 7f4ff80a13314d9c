import {
  MAX_EVIDENCE,
  type JournalEntry,
  type StudentJournal,
} from "../../core/service/catalogue/student";
import { referenceSops } from "../../shared/journal/reference";

export { MAX_EVIDENCE };
export const COUNT_FROM = 16000;

/** One classroom's journal, as the catalogue reads it. */
export type Journal = StudentJournal;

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

export const isSignedOff = (journal: Journal): boolean => journal.signoff?.state === "signed";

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
  if (isSignedOff(journal) || sop === null) return false;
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
