import { digest } from "./hash";

describe("the demo's content digest", () => {
  // The published FNV-1a 64-bit vectors, and a text of several UTF-8 bytes per character.
  it.each([
    ["", "cbf29ce484222325"],
    ["a", "af63dc4c8601ec8c"],
    ["foobar", "85944171f73967e8"],
    ["मराठी", "7a7140c595004eca"],
  ])("digests %j as FNV-1a 64", (text, hex) => {
    expect(digest(text)).toBe(hex);
  });
});
