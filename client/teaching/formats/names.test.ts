import { displayName, sortFormats, suggestedPaperTitle } from "./names";
import type { FormatVersion } from "../../core/service/catalogue/records";

const format = (level: 11 | 12, en: string, mr = "", label = "label"): FormatVersion =>
  ({ title: { en, mr }, label, definition: { classLevel: level } }) as FormatVersion;

describe("format names", () => {
  it("use the title in the interface language, else the label", () => {
    expect(displayName(format(11, "Unit test", "घटक चाचणी"), "mr")).toBe("घटक चाचणी");
    expect(displayName(format(11, "Unit test", ""), "mr")).toBe("label");
  });

  it("sort by class level, then by name", () => {
    const list = [format(12, "Alpha"), format(11, "Zeta"), format(11, "beta")];
    expect(sortFormats(list, "en").map((f) => f.title.en)).toEqual(["beta", "Zeta", "Alpha"]);
  });

  it("suggest a paper title without one trailing parenthesised part, with today's date in India", () => {
    // 31 March 19:00 UTC is already 1 April in India.
    const now = Date.parse("2026-03-31T19:00:00Z");
    expect(suggestedPaperTitle(format(11, "XI Unit test (25 marks)"), "en", now)).toBe(
      "XI Unit test, 1 Apr",
    );
    expect(suggestedPaperTitle(format(11, "Test (a) (b)"), "en", now)).toBe("Test (a), 1 Apr");
    expect(suggestedPaperTitle(format(11, "", "घटक चाचणी (25 गुण)"), "mr", now)).toMatch(
      /^घटक चाचणी, 1 /,
    );
    expect(suggestedPaperTitle(format(11, "x".repeat(250)), "en", now)).toHaveLength(200);
  });
});
