import { TYPE, parse } from "@formatjs/icu-messageformat-parser";
import type { MessageFormatElement } from "@formatjs/icu-messageformat-parser";
import en from "./en.json";
import mr from "./mr.json";

type Catalogue = Record<string, string>;
const english: Catalogue = en;
const marathi: Catalogue = mr;

function source(elements: MessageFormatElement[]): string {
  return elements
    .map((element) => {
      switch (element.type) {
        case TYPE.literal:
          return element.value.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
        case TYPE.pound:
          return "\\d[\\d,.]*";
        case TYPE.plural:
        case TYPE.select:
          return `(?:${Object.values(element.options)
            .map((option) => source(option.value))
            .join("|")})`;
        default:
          // An argument shows as whatever value the screen gives it.
          return ".+?";
      }
    })
    .join("");
}

/** What a label looks like on screen: its text with any value in the places of its arguments. */
function labelPattern(message: string): RegExp {
  return new RegExp(`^(?:${source(parse(message, { ignoreTag: true }))})$`, "u");
}

function literalText(elements: MessageFormatElement[]): string {
  return elements.map((element) => (element.type === TYPE.literal ? element.value : "")).join("");
}

// A message with no words of its own ("{marks}", "{label} ({count, number})") shows anything at
// all, so it names no label.
function patterns(catalogue: Catalogue): Map<string, RegExp> {
  return new Map(
    Object.entries(catalogue)
      .filter(([, text]) => /\p{L}/u.test(literalText(parse(text, { ignoreTag: true }))))
      .map(([key, text]) => [key, labelPattern(text)]),
  );
}

/** A quote names the label, or the label without the full stop that ends it. */
function shows(pattern: RegExp | undefined, quote: string): boolean {
  return pattern !== undefined && (pattern.test(quote) || pattern.test(`${quote}.`));
}

/** The labels a text quotes; a quoted argument ("{title}") is the user's own text, not a label. */
function quotes(text: string): string[] {
  return [...text.matchAll(/"([^"]+)"/g)]
    .map((match) => match[1] ?? "")
    .filter((quote) => !quote.includes("{"));
}

const englishLabels = patterns(english);
const marathiLabels = patterns(marathi);

function labelsShowing(quote: string, quotingKey: string): string[] {
  return [...englishLabels]
    .filter(([key, pattern]) => key !== quotingKey && shows(pattern, quote))
    .map(([key]) => key);
}

describe("labels quoted inside other texts", () => {
  it.each([
    ["Saved at {time}", "Saved at 10:30", true],
    ["Answer any {counted, number} of {offered, number}.", "Answer any 1 of 2", true],
    ["{count, plural, one {# question} other {# questions}}", "3 questions", true],
    ["Start", "Start class test", false],
  ])("reads %j as shown by %j: %s", (message, quote, match) => {
    expect(shows(labelPattern(message), quote)).toBe(match);
  });

  it("quote a label that the English catalogue has", () => {
    const unknown = Object.entries(english).flatMap(([key, text]) =>
      quotes(text)
        .filter((quote) => labelsShowing(quote, key).length === 0)
        .map((quote) => `${key}: "${quote}"`),
    );
    expect(unknown).toEqual([]);
  });

  it("quote the same labels in Marathi, each as the Marathi catalogue writes it", () => {
    const mismatched = Object.entries(english).flatMap(([key, text]) => {
      const wanted = quotes(text);
      const left = quotes(marathi[key] ?? "");
      const problems: string[] = [];
      for (const quote of wanted) {
        const labels = labelsShowing(quote, key);
        // An unknown label is the previous check's to report.
        if (labels.length === 0) continue;
        const at = left.findIndex((mine) =>
          labels.some((label) => shows(marathiLabels.get(label), mine)),
        );
        if (at === -1) {
          const expected = labels.map((label) => `"${marathi[label] ?? ""}"`).join(" or ");
          problems.push(`${key}: "${quote}" should read ${expected}`);
        } else {
          left.splice(at, 1);
        }
      }
      return [...problems, ...left.map((extra) => `${key}: "${extra}" is quoted only in Marathi`)];
    });
    expect(mismatched).toEqual([]);
  });

  it("quote in Marathi with straight double quotes, as the English does", () => {
    const curly = Object.entries(marathi)
      .filter(([, text]) => /['‘’“”]/.test(text))
      .map(([key]) => key);
    expect(curly).toEqual([]);
  });
});
