import { randomBytes } from "node:crypto";
import { checkBuild, EXPECTED_FONT_FILES, inlineTokens, type BuiltFile } from "./tokensPlugin";

const PAGE = `<!doctype html><html><head><style id="vx-tokens" nonce="__VX_NONCE__"></style><meta charset="UTF-8" /><title>Veridex</title><script type="module" crossorigin src="/assets/index-a1.js"></script><link rel="stylesheet" href="/assets/style-b2.css"></head><body><div id="root"><style nonce="__VX_NONCE__">#vx-splash{}</style><div id="vx-splash"></div></div></body></html>`;

describe("inlineTokens", () => {
  it("fills the token element, keeping its nonce placeholder", () => {
    const page = inlineTokens(PAGE, "/* why */\n:root {\n  --vx-a: 1px;\n}\n");
    expect(page).toContain('<style id="vx-tokens" nonce="__VX_NONCE__">:root{--vx-a:1px}</style>');
  });

  it("replaces what an earlier pass put there", () => {
    const once = inlineTokens(PAGE, ":root{--vx-a:1px}");
    expect(inlineTokens(once, ":root{--vx-a:2px}")).toBe(inlineTokens(PAGE, ":root{--vx-a:2px}"));
  });

  it.each([
    ["text that would close the element", ':root{--vx-a:"</style><script>x()</script>"}'],
    ["the nonce placeholder", ":root{--vx-a:'__VX_NONCE__'}"],
  ])("refuses a sheet containing %s", (_label, css) => {
    expect(() => inlineTokens(PAGE, css)).toThrow(/cannot be inlined/);
  });

  it("refuses a page without the token element", () => {
    expect(() => inlineTokens(PAGE.replace('nonce="__VX_NONCE__"', ""), ":root{}")).toThrow(
      /no <style id="vx-tokens"/,
    );
  });
});

function build(page = PAGE, extra: BuiltFile[] = []): BuiltFile[] {
  const fonts = Array.from({ length: EXPECTED_FONT_FILES }, (_, i) => ({
    fileName: `assets/font-${i}.${i % 2 ? "woff" : "woff2"}`,
  }));
  return [
    { fileName: "index.html", html: page },
    { fileName: "assets/index-a1.js" },
    { fileName: "assets/style-b2.css" },
    ...fonts,
    ...extra,
  ];
}

describe("checkBuild", () => {
  it("accepts a build the host can serve, chunks loaded on demand included", () => {
    expect(checkBuild(build())).toEqual([]);
    expect(checkBuild(build(PAGE, [{ fileName: "assets/demo-c3.js" }]))).toEqual([]);
    const early = PAGE.replace(
      "<script type",
      '<script type="module" src="/assets/early-e5.js"></script><script type',
    );
    expect(checkBuild(build(early, [{ fileName: "assets/early-e5.js" }]))).toEqual([]);
  });

  it.each<[string, BuiltFile[], RegExp]>([
    [
      "a third script",
      build(
        PAGE.replace(
          "</head>",
          '<script type="module" src="/assets/x.js"></script><script type="module" src="/assets/y.js"></script></head>',
        ),
        [{ fileName: "assets/x.js" }, { fileName: "assets/y.js" }],
      ),
      /at most one before it, found 3/,
    ],
    [
      "an entry that was not built",
      build(PAGE.replace("index-a1.js", "index-zz.js")),
      /script assets\/index-zz.js not built/,
    ],
    [
      "a script outside the assets",
      build(PAGE, [{ fileName: "chunk-c3.js" }]),
      /script outside assets/,
    ],
    [
      "a second style sheet",
      build(PAGE, [{ fileName: "assets/extra-d4.css" }]),
      /one style sheet, found 2/,
    ],
    [
      "a missing font file",
      build().filter((f) => f.fileName !== "assets/font-0.woff2"),
      /48 font files, found 47/,
    ],
    [
      "an inline script",
      build(PAGE.replace("</body>", "<script>boot()</script></body>")),
      /inline script/,
    ],
    [
      "a style attribute",
      build(PAGE.replace('<div id="vx-splash">', '<div id="vx-splash" style="color:red">')),
      /style attribute/,
    ],
    [
      "a style element without the nonce",
      build(PAGE.replace("</head>", "<style>a{}</style></head>")),
      /without nonce/,
    ],
    [
      "a lost token element",
      build(PAGE.replace('id="vx-tokens" ', "")),
      /vx-tokens element missing/,
    ],
    ["non-ASCII text", build(PAGE.replace("Veridex", "Veridex \u2013")), /non-ASCII/],
  ])("reports %s", (_label, files, problem) => {
    expect(checkBuild(files).join("; ")).toMatch(problem);
  });

  describe("the initial script budget", () => {
    // Random bytes written as base64 gzip back to about their own size: some 400 KiB.
    const heavy = () => randomBytes(400 * 1024).toString("base64");
    const withScripts = (entry: Omit<BuiltFile, "fileName">, chunks: BuiltFile[]) =>
      build(PAGE, chunks).map((file) =>
        file.fileName === "assets/index-a1.js" ? { ...file, ...entry } : file,
      );

    it.each<[string, BuiltFile[], boolean]>([
      ["a heavy entry is over", withScripts({ code: heavy() }, []), true],
      [
        "a heavy chunk the entry imports statically, through another, is over",
        withScripts({ code: "x", imports: ["assets/core-e5.js"] }, [
          { fileName: "assets/core-e5.js", code: "y", imports: ["assets/big-f6.js"] },
          { fileName: "assets/big-f6.js", code: heavy(), imports: ["assets/core-e5.js"] },
        ]),
        true,
      ],
      [
        "a heavy script before the entry is over",
        build(
          PAGE.replace("<script type", '<script type="module" src="/assets/early-e5.js"></script><script type'),
          [{ fileName: "assets/early-e5.js", code: heavy() }],
        ),
        true,
      ],
      [
        "a heavy chunk loaded on demand is not",
        withScripts({ code: "x" }, [{ fileName: "assets/demo-c3.js", code: heavy() }]),
        false,
      ],
    ])("%s", (_label, files, over) => {
      const problems = checkBuild(files).join("; ");
      if (over)
        expect(problems).toMatch(/initial script \d+\.\d KiB gzip, over the 110 KiB budget/);
      else expect(problems).toBe("");
    });
  });
});
