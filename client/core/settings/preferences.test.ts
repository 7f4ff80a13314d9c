import { applyStoredPreferences } from "./boot";
import { APPEARANCE_EVENT, APPEARANCE_KEY, readAppearance, setAppearance } from "./appearance";
import { FEEDBACK_KEY, readNotes } from "./feedback";
import { READING_KEY, readReading, writeReading } from "./reading";
import type { PreferenceStorage } from "../store/webStorage";

function memoryStorage(initial: Record<string, string> = {}) {
  const values = new Map(Object.entries(initial));
  const storage: PreferenceStorage = {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => void values.set(key, value),
  };
  return { storage, values };
}

const refusing: PreferenceStorage = {
  getItem: () => {
    throw new DOMException("denied", "SecurityError");
  },
  setItem: () => {
    throw new DOMException("full", "QuotaExceededError");
  },
};

describe("stored preferences with damaged values", () => {
  it.each([
    ["dark", "dark"],
    ["system", "system"],
    ["light", "light"],
    ["blue", "light"],
    ["DARK", "light"],
    ['"dark"', "light"],
    ["", "light"],
  ])("appearance %j reads as %s", (stored, expected) => {
    expect(readAppearance(memoryStorage({ [APPEARANCE_KEY]: stored }).storage)).toBe(expected);
  });

  it.each<[string, string, { size: number; contrast: boolean }]>([
    ["a whole record", '{"size":130,"contrast":true}', { size: 130, contrast: true }],
    ["a size of 120", '{"size":120,"contrast":true}', { size: 100, contrast: true }],
    ["a size as text", '{"size":"115","contrast":false}', { size: 100, contrast: false }],
    [
      "contrast that is only truthy",
      '{"size":115,"contrast":"true"}',
      { size: 115, contrast: false },
    ],
    ["a list", "[130,true]", { size: 100, contrast: false }],
    ["null", "null", { size: 100, contrast: false }],
    ["text that is not JSON", "{size:130", { size: 100, contrast: false }],
  ])("reading record: %s", (_label, stored, expected) => {
    expect(readReading(memoryStorage({ [READING_KEY]: stored }).storage)).toEqual(expected);
  });

  it.each<[string, string, string[]]>([
    ["an object instead of a list", '{"id":"1","at":"x","text":"y"}', []],
    ["text that is not JSON", "[{", []],
    [
      "entries with a missing or non-text field",
      JSON.stringify([
        { id: "1", at: "2026-10-29T10:00:00.000Z", text: "kept" },
        { id: 2, at: "2026-10-29T10:00:00.000Z", text: "numeric id" },
        { id: "3", text: "no time" },
        null,
        "a string",
        { id: "4", at: "2026-10-29T10:00:00.000Z", text: "", extra: true },
      ]),
      ["1", "4"],
    ],
  ])("feedback notes: %s", (_label, stored, ids) => {
    expect(
      readNotes(memoryStorage({ [FEEDBACK_KEY]: stored }).storage).map((note) => note.id),
    ).toEqual(ids);
  });

  it("gives every default when the storage refuses or is missing", () => {
    for (const storage of [refusing, null]) {
      expect(readAppearance(storage)).toBe("light");
      expect(readReading(storage)).toEqual({ size: 100, contrast: false });
      expect(readNotes(storage)).toEqual([]);
      expect(writeReading({ size: 130, contrast: true }, storage)).toBe(false);
    }
  });

  it("writes the reading record as JSON that reads back", () => {
    const { storage, values } = memoryStorage();
    expect(writeReading({ size: 115, contrast: true }, storage)).toBe(true);
    expect(JSON.parse(values.get(READING_KEY) ?? "")).toEqual({ size: 115, contrast: true });
    expect(readReading(storage)).toEqual({ size: 115, contrast: true });
  });
});

describe("applying the stored preferences at start-up", () => {
  it("applies the stored appearance and answers the reading record", () => {
    const apply = vi.fn();
    const { storage } = memoryStorage({
      [APPEARANCE_KEY]: "system",
      [READING_KEY]: '{"size":130,"contrast":false}',
    });
    expect(applyStoredPreferences(storage, apply)).toEqual({
      appearance: "system",
      reading: { size: 130, contrast: false },
    });
    expect(apply).toHaveBeenCalledWith("system");
  });

  it("falls back to light when applying fails", () => {
    const apply = vi.fn((mode: string) => {
      if (mode !== "light") throw new Error("no media queries");
    });
    applyStoredPreferences(memoryStorage({ [APPEARANCE_KEY]: "dark" }).storage, apply);
    expect(apply.mock.calls).toEqual([["dark"], ["light"]]);
  });

  it("applies light with a refusing store", () => {
    const apply = vi.fn();
    expect(applyStoredPreferences(refusing, apply).appearance).toBe("light");
    expect(apply).toHaveBeenCalledWith("light");
  });
});

describe("setting the appearance", () => {
  it("is stored, applied and announced; a refused write still applies it", () => {
    const apply = vi.fn();
    const heard = vi.fn();
    window.addEventListener(APPEARANCE_EVENT, (event) => heard((event as CustomEvent).detail));
    const { storage } = memoryStorage();

    expect(setAppearance("dark", storage, apply)).toBe(true);
    expect(storage.getItem(APPEARANCE_KEY)).toBe("dark");
    expect(setAppearance("system", refusing, apply)).toBe(false);

    expect(apply.mock.calls).toEqual([["dark"], ["system"]]);
    expect(heard.mock.calls).toEqual([["dark"], ["system"]]);
  });
});
