import { toCsv } from "./csv";

describe("the CSV writer", () => {
  it("quotes every cell and doubles quotes, keeping line breaks and Marathi inside the cell", () => {
    expect(
      toCsv([
        ["SOP", "Evidence"],
        ["sop1", 'He said "done"\nनोंद पूर्ण'],
        [3, null],
      ]),
    ).toBe('"SOP","Evidence"\r\n"sop1","He said ""done""\nनोंद पूर्ण"\r\n"3",""\r\n');
  });

  it.each(["=HYPERLINK(A1)", "+1", "-2+3", "@SUM(A1)", "\tx", "\rx"])(
    "keeps %j from running as a formula",
    (text) => {
      expect(toCsv([[text]])).toBe(`"'${text}"\r\n`);
    },
  );

  it("leaves numbers alone, negative ones too", () => {
    expect(toCsv([[-4, 2.5]])).toBe('"-4","2.5"\r\n');
  });
});
