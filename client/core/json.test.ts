import { isRecord } from "./json";

describe("a record read from JSON", () => {
  it.each([
    ["a parsed object", JSON.parse('{"a":1}'), true],
    ["an object without a prototype", Object.create(null), true],
    ["an array", [], false],
    ["null", null, false],
    ["a string", "{}", false],
    ["a date", new Date(0), false],
    ["an instance of a class", new (class Box {})(), false],
  ])("%s", (_case, value, expected) => {
    expect(isRecord(value)).toBe(expected);
  });
});
