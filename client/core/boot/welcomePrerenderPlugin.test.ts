import { withEarlyWelcome } from "./welcomePrerenderPlugin";

const PAGE = `<html><head>
    <script type="module" crossorigin src="/assets/index-a1.js"></script>
    <link rel="modulepreload" crossorigin href="/assets/core-b2.js">
    <link rel="stylesheet" crossorigin href="/assets/style-c3.css">
  </head>
  <body><div id="root"></div></body></html>`;

describe("the page with the early welcome", () => {
  it("asks for the early script and what it imports ahead of the entry, once each", () => {
    const page = withEarlyWelcome(PAGE, "<template></template>", {
      file: "assets/early-e5.js",
      imports: ["assets/core-b2.js"],
    });
    const order = [...page.matchAll(/(?:src|href)="\/assets\/([^"]+)"/g)].map((m) => m[1]);
    expect(order).toEqual(["core-b2.js", "early-e5.js", "index-a1.js", "style-c3.css"]);
    expect(page).toMatch(/<template><\/template>\s*<\/body>/);
  });

  it.each([
    ["no entry script", PAGE.replace(/<script[^>]*><\/script>/, "")],
    ["no body", PAGE.replace("</body>", "")],
  ])("refuses a page with %s", (_label, html) => {
    expect(() => withEarlyWelcome(html, "", { file: "assets/early-e5.js", imports: [] })).toThrow(
      /no entry script or no body/,
    );
  });

  it("keeps replacement patterns in the markup as text", () => {
    const page = withEarlyWelcome(PAGE, "<template>$& $1</template>", {
      file: "assets/early-e5.js",
      imports: [],
    });
    expect(page).toContain("<template>$& $1</template>");
  });
});
