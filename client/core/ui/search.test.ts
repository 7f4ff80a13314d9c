import { matchesSearch } from "./search";

describe("matchesSearch", () => {
  const entry = ["Class XI Science", "Asha Patil", null, undefined];

  it.each([
    ["", true],
    ["   ", true],
    ["asha", true],
    ["  PATIL ", true],
    ["xi sci", true],
    ["xii", false],
    ["asha patil science", false],
  ])("%j keeps the entry: %s", (query, kept) => {
    expect(matchesSearch(query, entry)).toBe(kept);
  });

  it("matches Devanagari text and an entry without texts only on an empty query", () => {
    expect(matchesSearch("वर्ग", ["इयत्ता XI वर्ग अ"])).toBe(true);
    expect(matchesSearch("", [])).toBe(true);
    expect(matchesSearch("a", [])).toBe(false);
  });

  it("lower-cases by the locale's rules when one is given", () => {
    expect(matchesSearch("İSTANBUL", ["istanbul"], "tr")).toBe(true);
  });
});
