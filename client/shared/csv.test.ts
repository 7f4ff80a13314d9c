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

  it.each(["=HYPERLINK(A1)", "+1", "-2+3", "@SUM(A1)", "\tx", "\rx", "\nx", "  =1+1", "\u00a0@x"])(
    "keeps %j from running as a formula",
    (text) => {
      expect(toCsv([[text]])).toBe(`"'${text}"\r\n`);
    },
  );

  it("writes numbers in their shortest form, negative ones unprefixed, and no NaN", () => {
    expect(toCsv([[-4, 2.5, 0, 0.1 + 0.2, Number.NaN, undefined]])).toBe(
      '"-4","2.5","0","0.30000000000000004","",""\r\n',
    );
  });

  it("keeps a sign inside a text alone", () => {
    expect(toCsv([["a=b", "x-1"], []])).toBe('"a=b","x-1"\r\n\r\n');
  });
});
