import { existsSync, readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { parseCss } from "./cssRules";

const clientDir = resolve(import.meta.dirname, "../..");

// The faces the app ships: family, weight and script subsets.
const SHIPPED: ReadonlyArray<readonly [string, number[], string[]]> = [
  ["Hanken Grotesk", [400, 600, 700], ["latin", "latin-ext", "cyrillic-ext", "vietnamese"]],
  [
    "JetBrains Mono",
    [400],
    ["latin", "latin-ext", "cyrillic", "cyrillic-ext", "greek", "vietnamese"],
  ],
  ["Noto Sans Devanagari", [400, 600], ["devanagari", "latin", "latin-ext"]],
];

function importedFaces() {
  const fontsCss = readFileSync(resolve(clientDir, "styles/fonts.css"), "utf8");
  const imports = [...fontsCss.matchAll(/@import "([^"]+)";/g)].map((m) =>
    resolve(clientDir, "node_modules", m[1] ?? ""),
  );
  return imports.flatMap((file) =>
    parseCss(readFileSync(file, "utf8"))
      .filter((rule) => rule.selector === "@font-face")
      .map((rule) => ({ dir: dirname(file), declarations: rule.declarations })),
  );
}

describe("shipped fonts", () => {
  const faces = importedFaces();

  it("are exactly the listed families, weights and subsets", () => {
    const expected = SHIPPED.flatMap(([family, weights, subsets]) =>
      weights.flatMap((w) => subsets.map((s) => `${family} ${w} ${s}`)),
    ).sort();
    const actual = faces
      .map(({ declarations }) => {
        const family = declarations.get("font-family")?.replace(/'/g, "") ?? "";
        const slug = family.toLowerCase().replace(/ /g, "-");
        const subset = new RegExp(`/${slug}-([a-z-]+)-\\d{3}-normal\\.woff2`).exec(
          declarations.get("src") ?? "",
        )?.[1];
        return `${family} ${declarations.get("font-weight")} ${subset}`;
      })
      .sort();
    expect(actual).toEqual(expected);
  });

  it("load per script and come as 48 WOFF and WOFF2 files that exist", () => {
    expect(faces.every(({ declarations }) => declarations.has("unicode-range"))).toBe(true);
    expect(faces.every(({ declarations }) => declarations.get("font-style") === "normal")).toBe(
      true,
    );
    const files = faces.flatMap(({ dir, declarations }) =>
      [...(declarations.get("src") ?? "").matchAll(/url\(([^)]+)\)/g)].map((m) =>
        resolve(dir, m[1] ?? ""),
      ),
    );
    expect(new Set(files).size).toBe(48);
    expect(files.filter((f) => f.endsWith(".woff2"))).toHaveLength(24);
    expect(files.filter((f) => !existsSync(f))).toEqual([]);
  });
});
