import { chapterLabel, slugToWords } from "./chapterLabels";

describe("chapter labels", () => {
  it.each([
    ["xi-c2-introduction-to-dbms", "2. Introduction to DBMS"],
    ["xii-c5-server-side-scripting-php", "5. Server-Side Scripting (PHP)"],
    ["c3", "3"],
    ["12-c7-web-php-basics", "7. Web PHP basics"],
    ["XI-C9-html-and-css-forms", "9. HTML and CSS forms"],
    ["misc", "misc"],
    ["c", "c"],
    ["xi-c-basics", "xi-c-basics"],
    ["constructor", "constructor"],
  ])("%s reads %s", (key, label) => {
    expect(chapterLabel(key)).toBe(label);
  });

  it("turns slugs into words, dropping empty pieces", () => {
    expect(slugToWords("--client--side-scripting-")).toBe("Client side scripting");
    expect(slugToWords("it-and-ict")).toBe("IT and ICT");
  });
});
