import { TYPE, parse } from "@formatjs/icu-messageformat-parser";
import type { MessageFormatElement } from "@formatjs/icu-messageformat-parser";
import en from "./en.json";
import mr from "./mr.json";

const KIND: Partial<Record<TYPE, string>> = {
  [TYPE.argument]: "text",
  [TYPE.number]: "number",
  [TYPE.date]: "date",
  [TYPE.time]: "time",
  [TYPE.select]: "select",
  [TYPE.plural]: "plural",
};

function argumentsOf(text: string): string[] {
  const found = new Set<string>();
  const walk = (elements: MessageFormatElement[]) => {
    for (const element of elements) {
      const kind = KIND[element.type];
      if (kind && "value" in element) found.add(`${element.value}:${kind}`);
      if ("options" in element) {
        for (const option of Object.values(element.options)) walk(option.value);
      }
    }
  };
  walk(parse(text, { ignoreTag: true }));
  return [...found].sort();
}

const english: Record<string, string> = en;
const marathi: Record<string, string> = mr;

// Names and autonyms read the same in both languages.
const SAME_IN_BOTH = new Set([
  "app.name",
  "desktop.videos.source.vimeo",
  "desktop.videos.source.youtube",
  "language.name.en",
  "language.name.mr",
  "desktop.announce.tab.en",
  "desktop.announce.tab.mr",
]);

describe("message catalogues", () => {
  it("hold the same keys", () => {
    expect(Object.keys(marathi).sort()).toEqual(Object.keys(english).sort());
  });

  it("give every Marathi message exactly the arguments of its English one", () => {
    const mismatches = Object.keys(english).flatMap((key) => {
      const want = argumentsOf(english[key] ?? "");
      const got = argumentsOf(marathi[key] ?? "");
      return want.join() === got.join() ? [] : [{ key, want, got }];
    });
    expect(mismatches).toEqual([]);
  });

  it("reads plural, number and simple arguments with their kinds", () => {
    expect(argumentsOf("{count, plural, one {# of {max, number}} other {{name}}}")).toEqual([
      "count:plural",
      "max:number",
      "name:text",
    ]);
  });

  it("has a Marathi text for every key that has words", () => {
    const untranslated = Object.keys(english).filter((key) => {
      const words = (english[key] ?? "").replace(/\{[^}]*\}/g, "").replace(/[^A-Za-z]/g, "");
      return marathi[key] === english[key] && words !== "" && !SAME_IN_BOTH.has(key);
    });
    expect(untranslated).toEqual([]);
  });

  it("writes numbers with Latin digits in Marathi", () => {
    const devanagariDigits = Object.entries(marathi).filter(([, text]) =>
      /[\u0966-\u096F]/.test(text),
    );
    expect(devanagariDigits).toEqual([]);
  });

  it("never writes the support address into a text", () => {
    const literal = Object.entries({ ...english, ...marathi }).filter(([, text]) => /@/.test(text));
    expect(literal).toEqual([]);
    expect(argumentsOf(english["errors.account_inactive"] ?? "")).toContain("supportEmail:text");
  });
});
