import { convertedDate, looksLikeDate } from "./rosterDates";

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
});
