import { TYPE, parse } from "@formatjs/icu-messageformat-parser";
import type { MessageFormatElement } from "@formatjs/icu-messageformat-parser";
import glossary from "./GLOSSARY.md?raw";
import en from "./en.json";
import mr from "./mr.json";

const english: Record<string, string> = en;
const marathi: Record<string, string> = mr;

/** The body rows of the first table under a `## heading`, as trimmed cells. */
function tableRows(markdown: string, heading: string): string[][] {
  const section = markdown.split(/^## /m).find((part) => part.startsWith(`${heading}\n`));
  if (section === undefined) throw new Error(`GLOSSARY.md has no section "${heading}"`);
  const lines = section.split("\n").filter((line) => line.trim().startsWith("|"));
  // The first two lines are the header and its separator.
  return lines.slice(2).map((line) =>
    line
      .trim()
      .replace(/^\||\|$/g, "")
      .split("|")
      .map((cell) => cell.trim()),
  );
}

/** The words of a cell: comma-separated (or split by `separators`), notes in parentheses left out. */
function words(cell: string | undefined, separators = /,/): string[] {
  return (cell ?? "")
    .replace(/\([^)]*\)/g, "")
    .split(separators)
    .map((word) => word.trim())
    .filter((word) => word !== "" && word !== "—");
}

// A Devanagari letter or sign, or a joiner: what continues a word.
const IN_WORD = /[\u0900-\u097F\u200C\u200D]/u;

/** Whether some word of `text` starts with `word`, so inflected forms are caught too. */
function startsWord(text: string, word: string): boolean {
  for (let at = text.indexOf(word); at !== -1; at = text.indexOf(word, at + 1)) {
    if (at === 0 || !IN_WORD.test(text[at - 1] ?? "")) return true;
  }
  return false;
}

function englishTerm(term: string): RegExp {
  const parts = term.split(/[\s-]+/).map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"));
  return new RegExp(`\\b${parts.join("[\\s-]+")}s?\\b`, "i");
}

const terms = tableRows(glossary, "Terms");
const forSomeTexts = tableRows(glossary, "Words for some texts only");

const rejected = [...terms, ...forSomeTexts].flatMap(([term = "", , not]) =>
  words(not).map((word) => ({ term, word })),
);

/** The words of a message a reader sees: its literal text in every branch. */
function literalText(message: string): string {
  const walk = (elements: MessageFormatElement[]): string =>
    elements
      .map((element) => {
        if (element.type === TYPE.literal) return element.value;
        if ("options" in element) {
          return ` ${Object.values(element.options)
            .map((option) => walk(option.value))
            .join(" ")} `;
        }
        return " ";
      })
      .join("");
  return walk(parse(message, { ignoreTag: true }));
}

/** A glossary term in English, also as "submitted", "flagged for review" or "classes". */
function englishUse(term: string): RegExp {
  const suffix = "(?:s|es|d|ed|ing|[a-z](?:ed|ing))?";
  const parts = term
    .split(/[\s-]+/)
    .map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, "\\$&") + suffix);
  return new RegExp(`\\b${parts.join("[\\s-]+")}\\b`, "gi");
}

const VOWEL_SIGN = /[\u093E-\u094C\u0902]+$/u;

// Oblique forms shorten a long vowel (मजकूर, मजकुराकडे; खूण, खुणा) and some spellings write र
// as ऱ (कर्मचाऱ्यांना): both sides are compared without these differences.
function plain(text: string): string {
  return text
    .replace(/\u0931/gu, "\u0930")
    .replace(/\u0940/gu, "\u093F")
    .replace(/\u0942/gu, "\u0941");
}

/**
 * A Marathi rendering in any of its forms: each word may change its ending (आराखडा, आराखड्यावरून),
 * and a final करा stands for the verb in any form (कंपाइल करा, कंपाइल झाले).
 */
function marathiUse(rendering: string): RegExp {
  const all = rendering.split(/\s+/);
  const kept = all.length > 1 && all.at(-1) === "करा" ? all.slice(0, -1) : all;
  const parts = kept.map(
    (word) =>
      plain(word.replace(VOWEL_SIGN, "") || word).replace(/[.*+?^${}()|[\]\\]/g, "\\$&") +
      "[\\u0900-\\u097F\\u200C\\u200D]*",
  );
  return new RegExp(`(?<![\\u0900-\\u097F])${parts.join("\\s+")}`, "u");
}

/**
 * Whether a Marathi message uses a rendering, as written or with its branches side by side:
 * "इयत्ता {standard, select, 11 {XI} other {XII}}" reads "इयत्ता XI".
 */
function reads(message: string, rendering: RegExp): boolean {
  return rendering.test(plain(message)) || rendering.test(plain(literalText(message)));
}

interface Rendering {
  term: string;
  english: RegExp[];
  marathi: RegExp[];
  renderings: string[];
}

function renderingsOf(rows: string[][]): Rendering[] {
  return rows.map(([term = "", marathi]) => ({
    term,
    english: words(term).map(englishUse),
    marathi: words(marathi, /[,/]/).map(marathiUse),
    renderings: words(marathi, /[,/]/),
  }));
}

/** A sense that belongs to a few texts: the keys it names, a final `*` standing for any ending. */
interface KeyedRendering extends Rendering {
  keys: string[];
}

function keyedRenderingsOf(rows: string[][]): KeyedRendering[] {
  return rows.map((row) => ({ ...renderingsOf([row])[0]!, keys: words(row[3]) }));
}

function names(pattern: string, key: string): boolean {
  return pattern.endsWith("*") ? key.startsWith(pattern.slice(0, -1)) : key === pattern;
}

/** Whether a keyed row gives the English word `used` its own sense in the text `key`. */
function settledFor(keyed: KeyedRendering[], key: string, used: string): boolean {
  return keyed.some(
    (row) =>
      row.keys.some((pattern) => names(pattern, key)) &&
      row.english.some((pattern) => used.search(pattern) !== -1),
  );
}

/** Each text a keyed row names that uses none of its renderings, and each name that finds no text. */
function unsettled(
  english: Record<string, string>,
  marathi: Record<string, string>,
  keyed: KeyedRendering[],
): string[] {
  return keyed.flatMap((row) => {
    const keys = Object.keys(english).filter((key) => row.keys.some((p) => names(p, key)));
    return [
      ...row.keys
        .filter((pattern) => !keys.some((key) => names(pattern, key)))
        .map((pattern) => `${pattern}: no such text (for ${row.term})`),
      ...keys
        .filter((key) => !row.marathi.some((pattern) => reads(marathi[key] ?? "", pattern)))
        .map((key) => `${key}: wants ${row.renderings.join(" or ")} (for ${row.term})`),
    ];
  });
}

/**
 * Each use of a glossary term in an English message whose Marathi uses none of its renderings.
 * A use counts as rendered when the Marathi has a rendering of any row whose term covers it, so a
 * word with two senses (section: विभाग or तुकडी) and a term inside a longer one ("preview" in
 * "reading preview") take either.
 */
function unrendered(
  english: Record<string, string>,
  marathi: Record<string, string>,
  rows: Rendering[],
  keyed: KeyedRendering[] = [],
): { key: string; used: string; wanted: string[] }[] {
  return Object.entries(english).flatMap(([key, message]) => {
    const text = literalText(message);
    const target = marathi[key] ?? "";
    const uses = rows.flatMap((row) =>
      row.english.flatMap((pattern) =>
        [...text.matchAll(pattern)].map((match) => ({
          row,
          used: match[0].toLowerCase(),
          from: match.index,
          to: match.index + match[0].length,
        })),
      ),
    );
    const found = new Map<string, string[]>();
    for (const use of uses) {
      const covering = uses.filter((other) => other.from <= use.from && use.to <= other.to);
      if (covering.some(({ row }) => row.marathi.some((pattern) => reads(target, pattern))))
        continue;
      found.set(use.used, [...new Set(covering.flatMap(({ row }) => row.renderings))]);
    }
    return [...found]
      .filter(([used]) => !settledFor(keyed, key, used))
      .map(([used, wanted]) => ({ key, used, wanted }));
  });
}

// Sentences that rightly word a term otherwise: key, the English word as it is used, and why.
const WORDED_OTHERWISE: [key: string, used: string, why: string][] = [
  ["errors.ai_low_confidence", "result", "the AI help's output is an answer, not a test result"],
  ["mobile.practice.weak", "topics", "the list shows chapters, so it names them"],
  ["practice.report.category.wrong_key", "marked", "the marked answer is the answer key's answer"],
];

const keyed = keyedRenderingsOf(forSomeTexts);

const scoped = tableRows(glossary, "Words right elsewhere, wrong for one term").flatMap(
  ([terms, has, not]) =>
    words(terms).map((term) => ({
      term,
      english: englishTerm(term),
      has: words(has),
      not: words(not),
    })),
);

describe("the Marathi glossary", () => {
  it("is read from GLOSSARY.md, with the renderings settled for the catalogue", () => {
    expect(rejected.map((r) => r.word)).toEqual(
      expect.arrayContaining(["सादर", "उपकरण", "मंडळ", "प्रश्नसंच", "इथे"]),
    );
    expect(scoped).toContainEqual(expect.objectContaining({ term: "notice", not: ["सूचना"] }));
  });

  it.each([
    ["उत्तर सादर करा", "सादर", true],
    ["या उपकरणावर", "उपकरण", true],
    ["(इथे)", "इथे", true],
    ["डेस्कटॉप अ\u200dॅप", "अ\u200dॅ", true],
    ["आलोक", "लोक", false],
    ["YYYY स्वरूपात", "रूप", false],
  ])("finds %j when a word starts with %j: %s", (text, word, found) => {
    expect(startsWord(text, word)).toBe(found);
  });

  it("has no rejected rendering anywhere in mr.json", () => {
    const found = Object.entries(marathi).flatMap(([key, text]) =>
      rejected
        .filter(({ word }) => startsWord(text, word))
        .map(({ term, word }) => `${key}: "${word}" (for ${term}; see GLOSSARY.md)`),
    );
    expect(found).toEqual([]);
  });

  it("gives a term its one rendering where its word means something else elsewhere", () => {
    const found = Object.entries(english).flatMap(([key, text]) =>
      scoped
        .filter(({ term, english: pattern }) => pattern.test(text) && !settledFor(keyed, key, term))
        .flatMap(({ term, has, not }) => {
          const target = marathi[key] ?? "";
          return [
            ...has
              .filter((word) => !target.includes(word))
              .map((word) => `${key}: says "${term}" but lacks "${word}"`),
            ...not
              .filter((word) => startsWord(target, word))
              .map((word) => `${key}: says "${term}" but uses "${word}"`),
          ];
        }),
    );
    expect(found).toEqual([]);
  });

  it.each([
    ["आराखडा", "या आराखड्यावरून", true],
    ["कंपाइल करा", "कंपाइल झाले: वैध", true],
    ["खूण", "खुणा दिसतात", true],
    ["कर्मचारी", "कर्मचाऱ्यांना आमंत्रण", true],
    ["{time} शिल्लक", "{time} शिल्लक", true],
    ["संग्रह", "तयार प्रश्नसंग्रह", false],
    ["वर्ग चाचणी", "वर्गाची चाचणी", true],
    ["वर्ग चाचणी", "वर्गातील प्रत्येक चाचणी", false],
    ["इयत्ता XI", "इयत्ता {standard, select, 11 {XI} other {XII}}", true],
    ["इयत्ता XI", "{standard, select, 11 {XI} other {XII}}", false],
  ])("reads the rendering %j in %j: %s", (rendering, text, found) => {
    expect(reads(text, marathiUse(rendering))).toBe(found);
  });

  it.each([
    ["flag for review", "Flagged for review: questions", ["flagged for review"]],
    ["submit", "You submitted this test. Submit again", ["submitted", "submit"]],
    ["class", "All classes, and a classroom", ["classes"]],
    ["offered", "{offered, number} questions", []],
  ])("finds the term %j used in %j", (term, message, used) => {
    const text = literalText(message);
    expect([...text.matchAll(englishUse(term))].map((m) => m[0].toLowerCase())).toEqual(used);
  });

  it("finds a term whose Marathi has drifted from its rendering", () => {
    const rows = renderingsOf([
      ["logo", "लोगो", ""],
      ["section (of a paper)", "विभाग", ""],
      ["section (of a class)", "तुकडी", ""],
      ["preview", "पूर्वावलोकन", ""],
      ["reading preview", "वाचन", ""],
    ]);
    const found = unrendered(
      {
        drifted: "Upload {school} logo",
        kept: "Replace logo",
        classSection: "New section",
        paperSection: "Section {section}",
        reading: "A ten-minute reading preview",
        bare: "Open the preview",
      },
      {
        drifted: "बोधचिन्ह अपलोड करा: {school}",
        kept: "लोगो बदला",
        classSection: "नवीन तुकडी",
        paperSection: "विभाग {section}",
        reading: "दहा मिनिटे वाचन",
        bare: "प्रश्नपत्रिका उघडा",
      },
      rows,
    );
    expect(found).toEqual([
      { key: "drifted", used: "logo", wanted: ["लोगो"] },
      { key: "bare", used: "preview", wanted: ["पूर्वावलोकन"] },
    ]);
  });

  it("gives each glossary term one of its renderings in mr.json", () => {
    const found = unrendered(english, marathi, renderingsOf(terms), keyed);
    const excused = (key: string, used: string) =>
      WORDED_OTHERWISE.some(([k, u]) => k === key && u === used);
    expect(
      found
        .filter(({ key, used }) => !excused(key, used))
        .map(({ key, used, wanted }) => `${key}: "${used}" wants ${wanted.join(" or ")}`),
    ).toEqual([]);
    // An excuse that no longer matches a finding is stale: drop it.
    expect(
      WORDED_OTHERWISE.filter(([k, u]) => !found.some(({ key, used }) => key === k && used === u)),
    ).toEqual([]);
  });

  it("lets a sense of a few texts settle its word there, and only there", () => {
    const rows = renderingsOf([["link", "लिंक", ""]]);
    const dependency = keyedRenderingsOf([["link (between steps)", "अवलंबित्व", "", "steps.*"]]);
    const english = {
      "steps.cycle": "Remove one of the links.",
      "steps.change": "Change the link.",
      "video.paste": "Paste the link.",
    };
    const marathi = {
      "steps.cycle": "एक अवलंबित्व काढा.",
      "steps.change": "लिंक बदला.",
      "video.paste": "अवलंबित्व पेस्ट करा.",
    };
    expect(unrendered(english, marathi, rows, dependency)).toEqual([
      { key: "video.paste", used: "link", wanted: ["लिंक"] },
    ]);
    expect(unsettled(english, marathi, dependency)).toEqual([
      "steps.change: wants अवलंबित्व (for link (between steps))",
    ]);
    const stale = keyedRenderingsOf([["link", "अवलंबित्व", "", "steps.gone, steps.cycle"]]);
    expect(unsettled(english, marathi, stale)).toEqual(["steps.gone: no such text (for link)"]);
  });

  it("gives each text of a sense of its own one of that sense's renderings", () => {
    expect(keyed.map((row) => row.term)).toContain("link (a dependency between assessment steps)");
    expect(unsettled(english, marathi, keyed)).toEqual([]);
  });

  it("puts no case ending straight after a name, date or list argument", () => {
    // "{school}चा", "{at} ला", "{questions} ची": the ending cannot agree with every value.
    // Postpositions that stand as words of their own ("{n} वर", "{time} पासून") read right.
    const ending = /\{[A-Za-z]+\}\s?(?:ला|चा|ची|चे|च्या|ने|नी|ना|त)(?![\u0900-\u097F])/u;
    const found = Object.entries(marathi)
      .filter(([, text]) => ending.test(text))
      .map(([key, text]) => `${key}: ${text}`);
    expect(found).toEqual([]);
  });
});
