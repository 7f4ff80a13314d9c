import { addNote, deleteNote, FEEDBACK_KEY, notesText, readNotes } from "./feedback";
import type { FeedbackNote } from "./feedback";
import type { PreferenceStorage } from "../store/webStorage";

function memoryStorage() {
  const values = new Map<string, string>();
  const storage: PreferenceStorage = {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => void values.set(key, value),
  };
  return { storage, values };
}

const AT = Date.parse("2026-10-29T06:30:15.123Z");

function save(notes: FeedbackNote[], text: string, now: number, storage: PreferenceStorage) {
  const change = addNote(notes, text, now, storage);
  if (!change) throw new Error("nothing saved");
  return change.notes;
}

describe("feedback notes", () => {
  it("keeps two notes saved in the same millisecond apart, also when one is deleted", () => {
    const { storage } = memoryStorage();
    let notes = save([], "first", AT, storage);
    notes = save(notes, "second", AT, storage);
    notes = save(notes, "third", AT, storage);
    const ids = notes.map((note) => note.id);
    expect(new Set(ids).size).toBe(3);
    expect(ids).toContain(String(AT));

    const second = notes.find((note) => note.text === "second");
    const left = deleteNote(notes, second!.id, storage).notes;
    expect(left.map((note) => note.text)).toEqual(["third", "first"]);
    expect(readNotes(storage).map((note) => note.text)).toEqual(["third", "first"]);
  });

  it("trims, cuts a long note to 2000 characters and ignores a blank one", () => {
    const { storage } = memoryStorage();
    const notes = save([], `  ${"a".repeat(2500)}  `, AT, storage);
    expect(notes[0]!.text).toHaveLength(2000);
    expect(addNote(notes, "   \n ", AT + 1, storage)).toBeNull();
  });

  it("pushes out the oldest note with the 51st", () => {
    const { storage } = memoryStorage();
    let notes: FeedbackNote[] = [];
    for (let i = 1; i <= 51; i += 1) notes = save(notes, `note ${i}`, AT + i, storage);
    expect(notes).toHaveLength(50);
    expect(notes[0]!.text).toBe("note 51");
    expect(notes.at(-1)!.text).toBe("note 2");
    expect(readNotes(storage)).toHaveLength(50);
  });

  it("keeps the note for this session when the storage refuses it", () => {
    const refusing: PreferenceStorage = {
      getItem: () => null,
      setItem: () => {
        throw new DOMException("full", "QuotaExceededError");
      },
    };
    expect(addNote([], "still here", AT, refusing)).toMatchObject({
      stored: false,
      notes: [{ text: "still here" }],
    });
  });

  it("copies notes as time, two spaces and text, separated by an empty line", () => {
    const { storage, values } = memoryStorage();
    let notes = save([], "Older", AT, storage);
    notes = save(notes, "Newer\nline", AT + 60000, storage);
    expect(notesText(notes)).toBe("2026-10-29 06:31  Newer\nline\n\n2026-10-29 06:30  Older");
    expect(values.has(FEEDBACK_KEY)).toBe(true);
  });
});
