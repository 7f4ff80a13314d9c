import { chapterLabel, slugWords } from "./chapterLabel";

describe("chapter label", () => {
  it.each([
    ["xi-c2-introduction-to-dbms", "2. Introduction to DBMS"],
    ["xii-c5-server-side-scripting-php", "5. Server-Side Scripting (PHP)"],
    ["c3", "3"],
    ["12-c7-web-php-basics", "7. Web PHP basics"],
    ["XI-C4-html--and-css", "4. HTML and CSS"],
    ["misc", "misc"],
    ["xi-c2", "xi-c2"],
  ])("%s reads %s", (key, label) => {
    expect(chapterLabel(key)).toBe(label);
  });

  it("writes known short words in capitals wherever they stand", () => {
    expect(slugWords("intro-to-it-and-ai")).toBe("Intro to IT and AI");
    expect(slugWords("seo-basics")).toBe("SEO basics");
  });
});
