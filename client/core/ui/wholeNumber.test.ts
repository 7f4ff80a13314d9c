import { parseWholeNumber } from "./wholeNumber";

describe("parseWholeNumber", () => {
  it.each([
    ["7", 7],
    [" 12 ", 12],
    ["30", 30],
    ["1", 1],
    ["05", null],
    ["07", null],
    ["2.5", null],
    ["7.0", null],
    ["1e2", null],
    ["+5", null],
    ["0x1A", null],
    ["", null],
    ["   ", null],
    ["0", null],
    ["31", null],
    ["1 2", null],
    ["１２", null],
    ["99999999999999999999", null],
  ])("%j in 1..30 gives %j", (text, expected) => {
    expect(parseWholeNumber(text, 1, 30)).toBe(expected);
  });

  it.each([
    ["-3", -3],
    ["0", 0],
    ["-0", null],
    ["-05", null],
  ])("%j in -10..10 gives %j", (text, expected) => {
    expect(parseWholeNumber(text, -10, 10)).toBe(expected);
  });
});
