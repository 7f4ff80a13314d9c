// How chapter keys and other syllabus slugs read on screen, for students and teachers alike.

const CAPITALS = new Set([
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

/** "introduction-to-dbms" reads "Introduction to DBMS". */
export function slugToWords(slug: string): string {
  return slug
    .split("-")
    .filter((piece) => piece !== "")
    .map((piece, index) => {
      const lower = piece.toLowerCase();
      if (CAPITALS.has(lower)) return lower.toUpperCase();
      return index === 0 ? lower.charAt(0).toUpperCase() + lower.slice(1) : lower;
    })
    .join(" ");
}

const CHAPTERS: Readonly<Record<string, { number: number; title: string }>> = {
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

/** The syllabus chapter keys of one standard, in syllabus order. */
export function chapterKeysOf(standard: 11 | 12): string[] {
  const prefix = standard === 11 ? "xi-c" : "xii-c";
  return Object.keys(CHAPTERS).filter((key) => key.startsWith(prefix));
}

/** "xi-c2-introduction-to-dbms" reads "2. Introduction to DBMS"; an unknown key as it is. */
export function chapterLabel(key: string): string {
  const known = Object.prototype.hasOwnProperty.call(CHAPTERS, key) ? CHAPTERS[key] : undefined;
  if (known) return `${known.number}. ${known.title}`;
  const bare = /^c(\d+)$/.exec(key);
  if (bare) return bare[1]!;
  const slugged = /^(?:xi|xii|11|12)-c(\d+)-(.+)$/i.exec(key);
  if (slugged) return `${slugged[1]}. ${slugToWords(slugged[2]!)}`;
  return key;
}
