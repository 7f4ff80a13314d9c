import type { FormatSection } from "../../core/service/catalogue/records";
import {
  cellInvalid,
  cellText,
  cellValue,
  editCell,
  matrixChanged,
  matrixInvalid,
  NO_EDITS,
  sectionsToSave,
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

  it.each(["100", "7.5", "7.", "-", "-1", "12a", "seven"])(
    "keeps %j as typed, marks it invalid, and counts it as a change that cannot be saved",
    (text) => {
      const typed = editCell(editCell(NO_EDITS, "s1", "c1", "5"), "s1", "c1", text);
      expect(cellText(typed, section(), "c1")).toBe(text);
      expect(cellInvalid(typed, "s1", "c1")).toBe(true);
      expect(cellInvalid(typed, "s1", "c2")).toBe(false);
      expect(matrixInvalid(typed)).toBe(true);
      expect(matrixChanged([section()], typed)).toBe(true);
      // Were it sent, the bad cell would keep the service's value, never become 0.
      expect(sectionsToSave([section()], typed)[0]!.chapterOffered).toEqual({ c1: 1, c2: 2 });
    },
  );

  it("is valid again once the typed text is a value", () => {
    const fixed = editCell(editCell(NO_EDITS, "s1", "c1", "7."), "s1", "c1", "7");
    expect(matrixInvalid(fixed)).toBe(false);
    expect(sectionsToSave([section()], fixed)[0]!.chapterOffered).toEqual({ c1: 7, c2: 2 });
  });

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
