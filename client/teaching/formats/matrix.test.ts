import type { FormatSection } from "../../core/service/catalogue/records";
import {
  cellValue,
  editCell,
  matrixState,
  NO_EDITS,
  sectionsToSave,
  type CellEdits,
} from "./matrix";

const section = (over: Partial<FormatSection> & Record<string, unknown> = {}): FormatSection => ({
  id: "s1",
  code: "A",
  responseType: "single_choice",
  marksPerItem: 1,
  offeredItems: 3,
  countedItems: 3,
  pairs: null,
  language: null,
  chapterOffered: { c1: 1, c2: 2 },
  ...over,
});

// Types text into one cell key by key, as a person would, keeping each intermediate state.
function typeInto(text: string, edits: CellEdits = NO_EDITS, chapter = "c1"): CellEdits[] {
  const states: CellEdits[] = [];
  for (let i = 1; i <= text.length; i += 1) {
    edits = editCell(edits, "s1", chapter, text.slice(0, i));
    states.push(edits);
  }
  return states;
}

describe("a matrix cell", () => {
  it.each([
    ["", 0],
    ["  ", 0],
    ["7", 7],
    [" 42 ", 42],
    ["07", 7],
    ["99", 99],
    ["100", null],
    ["7.5", null],
    ["-1", null],
    ["1e1", null],
    ["٣", null],
    ["seven", null],
  ])("reads %j as %s", (text, value) => {
    expect(cellValue(text)).toBe(value);
  });

  it.each(["7.5", "100", "12a"])(
    "typed key by key as %j never becomes a value that saves",
    (text) => {
      const states = typeInto(text);
      const last = states.at(-1)!;
      expect(matrixState([section()], last)).toEqual({ changed: true, invalid: true });
      expect(sectionsToSave([section()], last)).toBeNull();
    },
  );

  it("saves a pasted value and a cleared cell, and nothing else changes", () => {
    const s = section({ futureField: { kept: true } });
    let edits = editCell(NO_EDITS, "s1", "c1", " 12 ");
    edits = editCell(edits, "s1", "c2", "");
    expect(matrixState([s], edits)).toEqual({ changed: true, invalid: false });
    expect(sectionsToSave([s], edits)).toEqual([{ ...s, chapterOffered: { c1: 12 } }]);
  });

  it("keeps the service's members and cells it does not know, and the sections not touched", () => {
    const first = section({ chapterOffered: { c1: 1, retired: 4 }, pairs: 4 });
    const second = section({ id: "s2", code: "B", chapterOffered: { c2: 3 } });
    const saved = sectionsToSave([first, second], editCell(NO_EDITS, "s1", "c2", "5"))!;
    expect(saved[0]).toEqual({ ...first, chapterOffered: { c1: 1, retired: 4, c2: 5 } });
    expect(saved[1]).toEqual(second);
    expect(saved[1]).not.toBe(second);
  });

  it("counts typing the value a cell already has as no change", () => {
    expect(matrixState([section()], editCell(NO_EDITS, "s1", "c2", "2"))).toEqual({
      changed: false,
      invalid: false,
    });
  });
});
