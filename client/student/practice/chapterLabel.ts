// Chapter keys are shown the same way on every student screen.

const TITLES: Readonly<Record<string, { number: number; title: string }>> = {
  "xi-c1-basics-of-it": { number: 1, title: "Basics of Information Technology" },
  "xi-c2-introduction-to-dbms": { number: 2, title: "Introduction to DBMS" },
  "xi-c3-impressive-web-designing": { number: 3, title: "Impressive Web Designing" },
  "xi-c4-cyber-law": { number: 4, title: "Cyber Law" },
  "xii-c1-advanced-web-designing": { number: 1, title: "Advanced Web Designing" },
  "xii-c2-introduction-to-seo": { number: 2, title: "Introduction to SEO" },
  "xii-c3-advanced-javascript": { number: 3, title: "Advanced JavaScript" },
  "xii-c4-emerging-technologies": { number: 4, title: "Emerging Technologies" },
  "xii-c5-server-side-scripting-php": { number: 5, title: "Server-Side Scripting (PHP)" },
  "xii-c6-e-commerce-and-e-governance": { number: 6, title: "E-Commerce and E-Governance" },
};

const ACRONYMS = new Set([
  "it",
  "dbms",
  "html",
  "css",
  "sql",
  "ip",
  "ai",
  "ict",
  "php",
  "js",
  "xml",
  "www",
  "seo",
]);

/** A slug as words: "web-php-basics" reads "Web PHP basics". */
export function slugWords(slug: string): string {
  return slug
    .split("-")
    .filter((piece) => piece !== "")
    .map((piece, index) => {
      const lower = piece.toLowerCase();
      if (ACRONYMS.has(lower)) return lower.toUpperCase();
      return index === 0 ? lower.charAt(0).toUpperCase() + lower.slice(1) : lower;
    })
    .join(" ");
}

const SHORT = /^c(\d+)$/;
const PREFIXED = /^(?:xi|xii|11|12)-c(\d+)-(.+)$/i;

/** The label of a chapter key: "2. Introduction to DBMS", "3", or the key itself. */
export function chapterLabel(key: string): string {
  const known = TITLES[key];
  if (known) return `${known.number}. ${known.title}`;
  const short = SHORT.exec(key);
  if (short) return short[1]!;
  const prefixed = PREFIXED.exec(key);
  if (prefixed) return `${Number(prefixed[1])}. ${slugWords(prefixed[2]!)}`;
  return key;
}
