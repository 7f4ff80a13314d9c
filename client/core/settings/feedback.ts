import { defaultStorage, parseJson, readItem, writeItem } from "../store/webStorage";
import type { PreferenceStorage } from "../store/webStorage";

export const FEEDBACK_KEY = "vx.feedback.notes.v1";
export const NOTE_MAX = 2000;
export const NOTES_KEPT = 50;

export interface FeedbackNote {
  id: string;
  at: string;
  text: string;
}

function isNote(value: unknown): value is FeedbackNote {
  if (typeof value !== "object" || value === null) return false;
  const note = value as Record<string, unknown>;
  return (
    typeof note.id === "string" && typeof note.at === "string" && typeof note.text === "string"
  );
}

/** The stored notes, newest first; entries that are not whole notes are skipped. */
export function readNotes(storage = defaultStorage()): FeedbackNote[] {
  const value = parseJson(readItem(storage, FEEDBACK_KEY));
  if (!Array.isArray(value)) return [];
  return value.filter(isNote).map(({ id, at, text }) => ({ id, at, text }));
}

// Cut by UTF-16 units, as the text area counts, without leaving half of a surrogate pair.
function clip(text: string): string {
  const cut = text.slice(0, NOTE_MAX);
  const last = cut.charCodeAt(cut.length - 1);
  return last >= 0xd800 && last <= 0xdbff ? cut.slice(0, -1) : cut;
}

// The id is the time of saving, as a person reading the notes would expect; a second note in the
// same millisecond gets a counter so that deleting one never deletes the other.
function freshId(now: number, notes: readonly FeedbackNote[]): string {
  const taken = new Set(notes.map((note) => note.id));
  const base = String(now);
  if (!taken.has(base)) return base;
  let n = 1;
  while (taken.has(`${base}-${n}`)) n += 1;
  return `${base}-${n}`;
}

export interface NotesChange {
  notes: FeedbackNote[];
  /** False when the web view's storage refused the write; the list still holds the change. */
  stored: boolean;
}

/** Adds a note at the top; a blank text changes nothing and answers null. */
export function addNote(
  notes: readonly FeedbackNote[],
  text: string,
  now: number,
  storage: PreferenceStorage | null = defaultStorage(),
): NotesChange | null {
  const body = clip(text.trim());
  if (body === "") return null;
  const note: FeedbackNote = {
    id: freshId(now, notes),
    at: new Date(now).toISOString(),
    text: body,
  };
  const next = [note, ...notes].slice(0, NOTES_KEPT);
  return { notes: next, stored: writeItem(storage, FEEDBACK_KEY, JSON.stringify(next)) };
}

export function deleteNote(
  notes: readonly FeedbackNote[],
  id: string,
  storage: PreferenceStorage | null = defaultStorage(),
): NotesChange {
  const next = notes.filter((note) => note.id !== id);
  return { notes: next, stored: writeItem(storage, FEEDBACK_KEY, JSON.stringify(next)) };
}

/** The clipboard text: "YYYY-MM-DD HH:MM", two spaces and the text, one empty line between notes. */
export function notesText(notes: readonly FeedbackNote[]): string {
  return notes
    .map((note) => `${note.at.slice(0, 16).replace("T", " ")}  ${note.text}`)
    .join("\n\n");
}
