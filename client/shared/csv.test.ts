import { toCsv } from "./csv";

describe("the CSV writer", () => {
  it("quotes only cells with a comma, a quote or a line break, keeping Marathi as written", () => {
    expect(
      toCsv([
        ["SOP", "Evidence", "Note"],
        ["sop1", 'He said "done"\nनोंद पूर्ण', "Patil, Ravi"],
        ["a\r\nb", "सई पाटील", ""],
        [3, null, "plain text"],
      ]),
    ).toBe(
      'SOP,Evidence,Note\r\nsop1,"He said ""done""\nनोंद पूर्ण","Patil, Ravi"\r\n' +
        '"a\r\nb",सई पाटील,\r\n3,,plain text\r\n',
    );
  });

  it.each(["=HYPERLINK(A1)", "+1", "-2+3", "@SUM(A1)", "\tx", "\rx", "\nx", "  =1+1", "\u00a0@x"])(
    "keeps %j from running as a formula, quoted with its apostrophe",
    (text) => {
      expect(toCsv([[text]])).toBe(`"'${text}"\r\n`);
    },
  );

  it("writes numbers in their shortest form, negative ones unprefixed, and no NaN", () => {
    expect(toCsv([[-4, 2.5, 0, 0.1 + 0.2, Number.NaN, undefined]])).toBe(
      "-4,2.5,0,0.30000000000000004,,\r\n",
    );
  });

  it("keeps a sign inside a text alone, and a row with no cells is an empty line", () => {
    expect(toCsv([["a=b", "x-1"], []])).toBe("a=b,x-1\r\n\r\n");
  });
});
