import { eagerImports, englishCatalogueFile } from "./eagerImportsPlugin";

describe("import() made where the code asks for it", () => {
  it("starts the fetch at once and leaves the helper its preloads", () => {
    const code = [
      'en: () => __vitePreload(() => import("./en-!~{00s}~.js"), __VITE_PRELOAD__a1),',
      'loading ??= __vitePreload(() => import("./demo-!~{01s}~.js"), __VITE_PRELOAD__b2).catch(',
    ].join("\n");
    expect(eagerImports(code)).toBe(
      [
        'en: () => __vitePreload(((started) => () => started)(import("./en-!~{00s}~.js")), __VITE_PRELOAD__a1),',
        'loading ??= __vitePreload(((started) => () => started)(import("./demo-!~{01s}~.js")), __VITE_PRELOAD__b2).catch(',
      ].join("\n"),
    );
  });

  it("leaves an import with more to it as it was", () => {
    const code =
      'const s = __vitePreload(() => import("./core-!~{02s}~.js").then((m) => m.screens), __VITE_PRELOAD__c3);';
    expect(eagerImports(code)).toBe(code);
  });

  it("leaves a chunk without deferred imports alone", () => {
    expect(eagerImports('const x = import("./a.js");')).toBeNull();
  });
});

describe("the English catalogue fetched beside the entry", () => {
  it.each([
    [
      "the chunk made from the English catalogue",
      [
        { type: "chunk", fileName: "assets/index-a1.js", facadeModuleId: "/c/main.tsx" },
        { type: "chunk", fileName: "assets/mr-b2.js", facadeModuleId: "/c/i18n/mr.json?raw" },
        { type: "chunk", fileName: "assets/en-c3.js", facadeModuleId: "/c/i18n/en.json?raw" },
      ],
      "assets/en-c3.js",
    ],
    [
      "none when the catalogue is no chunk of its own",
      [{ type: "asset", fileName: "assets/en.json", facadeModuleId: "/c/i18n/en.json?raw" }],
      null,
    ],
  ])("%s", (_label, items, file) => {
    expect(englishCatalogueFile(items)).toBe(file);
  });
});
