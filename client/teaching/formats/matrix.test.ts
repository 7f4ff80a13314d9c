import type { FormatSection } from "../../core/service/catalogue/records";
import { cellText, cellValue, editCell, matrixChanged, NO_EDITS, sectionsToSave } from "./matrix";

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

  it.each(["100", "7.5", "-1", "12a", "seven"])(
    "ignores %j: the cell keeps its last valid value and nothing counts as changed",
    (text) => {
      const typed = editCell(NO_EDITS, "s1", "c1", "5");
      expect(editCell(typed, "s1", "c1", text)).toBe(typed);
      expect(cellText(typed, section(), "c1")).toBe("5");
      expect(editCell(NO_EDITS, "s1", "c1", text)).toBe(NO_EDITS);
      expect(matrixChanged([section()], editCell(NO_EDITS, "s1", "c1", text))).toBe(false);
    },
  );

  it("saves a pasted value and a cleared cell, and nothing else changes", () => {
    const s = section({ futureField: { kept: true } });
    let edits = editCell(NO_EDITS, "s1", "c1", " 12 ");
    edits = editCell(edits, "s1", "c2", "");
    expect(matrixChanged([s], edits)).toBe(true);
    expect(sectionsToSave([s], edits)).toEqual([{ ...s, chapterOffered: { c1: 12 } }]);
  });

  it("keeps the service's members and cells it does not know, and the sections not touched", () => {
    const first = section({ chapterOffered: { c1: 1, retired: 4 }, pairs: 4 });
    const second = section({ id: "s2", code: "B", chapterOffered: { c2: 3 } });
    const saved = sectionsToSave([first, second], editCell(NO_EDITS, "s1", "c2", "5"));
    expect(saved[0]).toEqual({ ...first, chapterOffered: { c1: 1, retired: 4, c2: 5 } });
    expect(saved[1]).toEqual(second);
    expect(saved[1]).not.toBe(second);
  });

  it("counts typing the value a cell already has as no change", () => {
    expect(matrixChanged([section()], editCell(NO_EDITS, "s1", "c2", "2"))).toBe(false);
  });
});
