import { convertedDate, hasTwoDigitYear, looksLikeDate } from "./rosterDates";

describe("dates of birth as offices write them", () => {
  it.each([
    ["14/05/2009", "2009-05-14"],
    ["14-05-2009", "2009-05-14"],
    ["14.05.2009", "2009-05-14"],
    ["4/5/2009", "2009-05-04"],
    ["2009/5/4", "2009-05-04"],
    ["14-May-2009", "2009-05-14"],
    ["14 Sept 2009", "2009-09-14"],
    ["1 january 2010", "2010-01-01"],
    ["29/02/2008", "2008-02-29"],
  ])("%s is sent as %s", (typed, sent) => {
    expect(convertedDate(typed)).toBe(sent);
  });

  it.each([
    ["already YYYY-MM-DD", "2009-05-14"],
    ["a day February 2009 did not have", "29/02/2009"],
    ["month first", "05/14/2009"],
    ["a two-digit year", "14/05/09"],
    ["an unknown month", "14-Mey-2009"],
    ["empty", ""],
  ])("%s is sent as typed", (_case, typed) => {
    expect(convertedDate(typed)).toBeNull();
  });

  it("knows a date shape, real or not, from other text", () => {
    expect(["2009-02-30", "31/02/2009", "14 May 2009"].every(looksLikeDate)).toBe(true);
    expect(["Date of birth", "12", "Om Kale"].some(looksLikeDate)).toBe(false);
  });

  // As a spreadsheet writes a date cell into a CSV file: d-mmm-yy.
  it.each([
    ["1-Oct-09", 2026, "2009-10-01"],
    ["01-oct-09", 2026, "2009-10-01"],
    ["15-Mar-26", 2026, "2026-03-15"],
    ["15-Mar-27", 2026, "1927-03-15"],
    ["31-Dec-99", 2026, "1999-12-31"],
    ["1-Jan-00", 2026, "2000-01-01"],
    ["15-Mar-27", 2027, "2027-03-15"],
    ["29-Feb-08", 2026, "2008-02-29"],
  ])("%s in %i is sent as %s", (typed, year, sent) => {
    expect(convertedDate(typed, year)).toBe(sent);
    expect(hasTwoDigitYear(typed)).toBe(true);
    expect(looksLikeDate(typed)).toBe(true);
  });

  it.each([
    ["a day that year did not have", "29-Feb-07"],
    ["an unknown month", "1-Okt-09"],
    ["a three-digit year", "1-Oct-009"],
  ])("%s with a short year is sent as typed", (_case, typed) => {
    expect(convertedDate(typed, 2026)).toBeNull();
  });

  it("reads a four-digit year without the pivot", () => {
    expect(convertedDate("15-Mar-1927", 2026)).toBe("1927-03-15");
    expect(hasTwoDigitYear("15-Mar-1927")).toBe(false);
  });
});
