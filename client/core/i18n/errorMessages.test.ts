import en from "../../i18n/en.json";
import mr from "../../i18n/mr.json";
import { MESSAGE_CODES } from "../service/errorCodes";
import { errorText } from "./messages";

const catalogue = { en: en as Record<string, string>, mr: mr as Record<string, string> };

describe("failure messages", () => {
  it.each(["en", "mr"] as const)("every code of the list has its own message in %s", (locale) => {
    const missing = MESSAGE_CODES.filter((code) => !catalogue[locale][`errors.${code}`]?.trim());
    expect(missing).toEqual([]);
  });

  it("words every code the demo workspace refuses with", () => {
    // The demo stands in for the service, so a refusal it can give is one a person can meet.
    const sources = import.meta.glob(["../../demo/**/*.ts", "!**/*.test.ts", "!**/testing/**"], {
      query: "?raw",
      import: "default",
      eager: true,
    }) as Record<string, string>;
    const refusal = /\b(?:refusal|refused?)\(\s*\d{3},\s*"([A-Z][A-Z0-9_]+)"/g;
    const codes = new Set(
      Object.values(sources).flatMap((text) => [...text.matchAll(refusal)].map((m) => m[1]!)),
    );
    expect(codes.size).toBeGreaterThan(50);
    const listed = new Set<string>(MESSAGE_CODES);
    expect([...codes].filter((code) => !listed.has(code.toLowerCase()))).toEqual([]);
  });

  it("shows each code's own words, never the general fallback", () => {
    const fallback = errorText("INTERNAL_ERROR");
    const general = MESSAGE_CODES.filter(
      (code) => code !== "internal_error" && errorText(code.toUpperCase()) === fallback,
    );
    expect(general).toEqual([]);
  });

  it.each([
    ["ATTEMPT_CLOSED", "en", "This test is closed, so no more answers can be saved."],
    ["WRITER_SUPERSEDED", "en", "This test is now open on another computer"],
    ["DEADLINE_PASSED", "mr", "या चाचणीची वेळ संपली आहे"],
    ["NO_SUCH_CODE", "en", "Something went wrong. Try again later."],
  ] as const)("%s in %s reads %j", (code, locale, text) => {
    expect(errorText(code, locale)).toContain(text);
  });
});
