import { decodeUtf8, withoutBom } from "./utf8";

const bytes = (...values: number[]) => new Uint8Array(values);
const utf8 = (text: string) => new TextEncoder().encode(text);

describe("UTF-8 text of a file", () => {
  it.each([
    ["plain text", utf8("name,class"), "name,class"],
    ["text after a byte-order mark", bytes(0xef, 0xbb, 0xbf, ...utf8("नाव")), "नाव"],
    ["only a byte-order mark", bytes(0xef, 0xbb, 0xbf), ""],
    ["a second mark, which is text", bytes(0xef, 0xbb, 0xbf, 0xef, 0xbb, 0xbf), "\uFEFF"],
    ["no bytes", bytes(), ""],
  ])("reads %s", (_case, input, text) => {
    expect(decodeUtf8(input)).toEqual({ ok: true, value: text });
  });

  it.each([
    ["a Latin-1 letter", bytes(0x6e, 0xe9)],
    ["a sequence cut short", bytes(0xe0, 0xa4)],
    ["an overlong form", bytes(0xc0, 0xaf)],
  ])("refuses %s instead of replacing it", (_case, input) => {
    expect(decodeUtf8(input)).toEqual({
      ok: false,
      error: { code: "FILE_ENCODING_INVALID", status: null },
    });
  });

  it("drops only a leading mark from the bytes", () => {
    expect([...withoutBom(bytes(0xef, 0xbb, 0xbf, 0x41))]).toEqual([0x41]);
    const plain = bytes(0x41, 0xef, 0xbb, 0xbf);
    expect(withoutBom(plain)).toBe(plain);
  });
});
