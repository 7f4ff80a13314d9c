import { codePointLength, cutToCodePoints } from "./codePoints";

describe("counting characters", () => {
  it("counts a surrogate pair once and never cuts it in half", () => {
    const text = `${"a".repeat(1999)}😀😀`;
    expect(text.length).toBe(2003);
    expect(codePointLength(text)).toBe(2001);
    const cut = cutToCodePoints(text, 2000);
    expect(codePointLength(cut)).toBe(2000);
    expect(cut.endsWith("😀")).toBe(true);
    expect(cutToCodePoints("short", 2000)).toBe("short");
  });
});
