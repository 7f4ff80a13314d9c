import { IntlMessageFormat } from "intl-messageformat";
import { supportEmail } from "./buildConstants";
import { loadedCatalogs } from "./catalog";
import type { Catalogs } from "./catalog";
import { formattingLocale } from "./locale";
import { createMessages, messagesFor } from "./messages";

const tables: Catalogs = {
  en: {
    greet: "Hello {name}",
    onlyEnglish: "Only in English",
    brokenInMarathi: "Fine in English",
    brokenInBoth: "Both {broken",
    lessThan: "Marks < 10 and <b>not a tag</b>",
    wrongArgInMarathi: "{count, number} marks",
    due: "Due {when, date, medium} at {when, time, short}",
  },
  mr: {
    greet: "नमस्कार {name}",
    brokenInMarathi: "मराठी {तुटलेले",
    brokenInBoth: "दोन्ही {तुटलेले",
    lessThan: "गुण < 10",
    wrongArgInMarathi: "{marks} गुण",
  },
};

describe("t", () => {
  it.each([
    ["en", "absent.key", undefined, "absent.key"],
    ["mr", "absent.key", undefined, "absent.key"],
    ["mr", "onlyEnglish", undefined, "Only in English"],
    ["mr", "brokenInMarathi", undefined, "Fine in English"],
    ["mr", "brokenInBoth", undefined, "brokenInBoth"],
    ["en", "lessThan", undefined, "Marks < 10 and <b>not a tag</b>"],
    ["mr", "lessThan", undefined, "गुण < 10"],
    ["en", "greet", { name: "Asha" }, "Hello Asha"],
    ["mr", "greet", { name: "आशा" }, "नमस्कार आशा"],
    // A Marathi text that needs a value the caller does not pass falls back to English.
    ["mr", "wrongArgInMarathi", { count: 4 }, "4 marks"],
    ["en", "greet", undefined, "greet"],
    ["en", "greet", { name: undefined }, "Hello "],
    // Service texts are values: braces in them are never read as a pattern.
    [
      "en",
      "greet",
      { name: "{count, plural, other {#}} <i>" },
      "Hello {count, plural, other {#}} <i>",
    ],
    // Keys that happen to name members of every object are still missing keys.
    ["en", "constructor", undefined, "constructor"],
    // 20:00 UTC is 01:30 the next day in India, whatever the computer's zone.
    ["en", "due", { when: new Date("2026-10-29T20:00:00Z") }, "Due 30 Oct 2026 at 1:30 am"],
  ] as const)("%s %s %j gives %s", (locale, key, values, expected) => {
    expect(createMessages(locale, tables).text(key, values)).toBe(expected);
  });

  it.each([
    ["en", 1, "1 question was already seen with solutions."],
    ["en", 2, "2 questions were already seen with solutions."],
    ["en", 123456, "1,23,456 questions were already seen with solutions."],
    ["mr", 1, "1 प्रश्न आधीच उकलीसह पाहिला गेला आहे."],
    ["mr", 2, "2 प्रश्न आधीच उकलीसह पाहिले गेले आहेत."],
    ["mr", 123456, "1,23,456 प्रश्न आधीच उकलीसह पाहिले गेले आहेत."],
  ] as const)("plural in %s with %d", (locale, count, expected) => {
    expect(messagesFor(locale).t("admin.assignments.exposureFound", { count })).toBe(expected);
  });

  it("writes number arguments with Latin digits in Marathi", () => {
    expect(messagesFor("mr").t("common.charCount", { used: 1234, max: 2000 })).toBe(
      "2,000 पैकी 1,234 अक्षरे",
    );
  });
});

describe("texts formatted without the message formatter", () => {
  // Plain texts and texts with only simple arguments skip the formatter; they must read exactly
  // as the formatter would have written them.
  it.each(["en", "mr"] as const)("read as the formatter writes them, every %s text", (locale) => {
    const table = loadedCatalogs()[locale];
    const messages = createMessages(locale, { en: {}, mr: {}, [locale]: table });
    const differ: string[] = [];
    for (const [key, source] of Object.entries(table)) {
      const names = [...source.matchAll(/\{\s*(\w+)/g)].map((match) => match[1] as string);
      for (const pick of [(name: string) => `<${name}>`, () => 1234]) {
        const values = { supportEmail, ...Object.fromEntries(names.map((n) => [n, pick(n)])) };
        let expected: string;
        try {
          const out = new IntlMessageFormat(source, formattingLocale(locale), undefined, {
            ignoreTag: true,
          }).format<string>(values);
          expected = Array.isArray(out) ? out.join("") : String(out);
        } catch {
          continue;
        }
        if (messages.text(key, values) !== expected) differ.push(key);
      }
    }
    expect(differ).toEqual([]);
  });
});

describe("errorText", () => {
  const english = messagesFor("en");

  it.each([
    [null, "You are offline. Check the connection and try again."],
    [undefined, "You are offline. Check the connection and try again."],
    ["REVISION_CONFLICT", "Someone else changed this. Reload to see the latest version."],
    ["revision_conflict", "Someone else changed this. Reload to see the latest version."],
    ["NO_SUCH_CODE", "Something went wrong. Try again later."],
    ["", "Something went wrong. Try again later."],
    ["__PROTO__", "Something went wrong. Try again later."],
  ])("%j reads %s", (code, expected) => {
    expect(english.errorText(code)).toBe(expected);
  });

  it("names the configured support address for an inactive account, in both languages", () => {
    expect(supportEmail).not.toBe("");
    expect(english.errorText("ACCOUNT_INACTIVE")).toBe(
      `Your account or school is not active. Contact your school admin, or email ${supportEmail}.`,
    );
    expect(messagesFor("mr").errorText("ACCOUNT_INACTIVE")).toContain(supportEmail);
  });

  it("shows the text in the locale in force", () => {
    expect(messagesFor("mr").errorText("NOT_FOUND")).toBe("ते आम्हाला सापडले नाही.");
    expect(messagesFor("mr").errorText(null)).toBe(messagesFor("mr").t("desktop.common.offline"));
  });
});
