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

/** The words of a cell: comma-separated, notes in parentheses left out. */
function words(cell: string | undefined): string[] {
  return (cell ?? "")
    .replace(/\([^)]*\)/g, "")
    .split(",")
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

const rejected = tableRows(glossary, "Terms").flatMap(([term = "", , not]) =>
  words(not).map((word) => ({ term, word })),
);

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
        .filter(({ english: term }) => term.test(text))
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
