import { readdirSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { findRule, parseCss } from "./cssRules";

const tokenRules = parseCss(readFileSync(resolve(import.meta.dirname, "tokens.css"), "utf8"));
const stylesDir = resolve(import.meta.dirname, "../../styles");
const appRules = readdirSync(stylesDir)
  .filter((name) => name.endsWith(".css"))
  .flatMap((name) => parseCss(readFileSync(resolve(stylesDir, name), "utf8")));

function palette(theme: "light" | "dark"): Map<string, string> {
  const values = new Map<string, string>();
  const layers = [
    findRule(tokenRules, ":root"),
    theme === "dark" ? findRule(tokenRules, ':root[data-theme="dark"]') : undefined,
  ];
  for (const layer of layers) {
    for (const [name, value] of layer?.declarations ?? []) {
      if (name.startsWith("--vx-") && /^#[0-9a-f]{6}$/i.test(value))
        values.set(name.slice(5), value);
    }
  }
  return values;
}

function luminance(hex: string): number {
  const [r = 0, g = 0, b = 0] = [1, 3, 5].map((i) => {
    const c = parseInt(hex.slice(i, i + 2), 16) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a: string, b: string): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x) as [number, number];
  return (hi + 0.05) / (lo + 0.05);
}

const surfaces = ["color-canvas", "color-surface", "color-surface-muted", "color-surface-raised"];

// Text pairs the style sheets use for reading text (4.5:1) and the edges of controls and the
// focus ring (3:1 for non-text contrast).
const PAIRS: ReadonlyArray<readonly [string, string, number]> = [
  ...surfaces.flatMap((bg) => [
    ["color-text", bg, 4.5] as const,
    ["color-text-muted", bg, 4.5] as const,
    ["color-link", bg, 4.5] as const,
    ["color-highlight-text", bg, 4.5] as const,
    ["color-danger", bg, 4.5] as const,
    ["color-success", bg, 4.5] as const,
    ["color-warning", bg, 4.5] as const,
    ["color-border-strong", bg, 3] as const,
    ["color-focus-ring", bg, 3] as const,
  ]),
  ["color-on-accent", "color-accent", 4.5],
  ["color-on-accent", "color-danger", 4.5],
  ["brand-ink", "brand-orange", 4.5],
  ["brand-ink", "brand-orange-bright", 4.5],
];

describe.each(["light", "dark"] as const)("%s theme contrast", (theme) => {
  const colours = palette(theme);

  it.each(PAIRS)("%s on %s reaches %s:1", (fg, bg, minimum) => {
    const [a, b] = [colours.get(fg), colours.get(bg)];
    if (!a || !b) throw new Error(`unknown token ${a ? bg : fg}`);
    expect(contrast(a, b)).toBeGreaterThanOrEqual(minimum);
  });
});

const token = (value: string | undefined) => /^var\(--vx-([\w-]+)\)$/.exec(value ?? "")?.[1];

// Fills whose text colour must be checked against each colour they are drawn with.
const FILL_COLOURS: Record<string, string[]> = {
  "gradient-cta": ["brand-orange-bright", "brand-orange"],
};

describe("style sheet colour pairs", () => {
  it("every rule that sets both text and fill colours uses a pair checked above", () => {
    const checked = new Set(PAIRS.map(([fg, bg]) => `${fg} on ${bg}`));
    const unchecked: string[] = [];
    for (const rule of appRules) {
      const fg = token(rule.declarations.get("color"));
      const fill = token(
        rule.declarations.get("background") ?? rule.declarations.get("background-color"),
      );
      if (!fg || !fill) continue;
      for (const bg of FILL_COLOURS[fill] ?? [fill]) {
        if (!checked.has(`${fg} on ${bg}`)) unchecked.push(`${rule.selector}: ${fg} on ${bg}`);
      }
    }
    expect(unchecked).toEqual([]);
  });

  it("sets text in a fixed brand colour only over a fill of its own, never on the theme's surfaces", () => {
    const client = resolve(import.meta.dirname, "../..");
    const sheetsUnder = (dir: string): string[] =>
      readdirSync(resolve(client, dir), { withFileTypes: true }).flatMap((entry) => {
        const name = `${dir}/${entry.name}`;
        if (entry.isDirectory()) return entry.name === "node_modules" ? [] : sheetsUnder(name);
        return entry.name.endsWith(".css") && entry.name !== "tokens.css" ? [name] : [];
      });
    const sheets = ["admin", "core", "student", "styles", "teaching"].flatMap(sheetsUnder);
    const unfilled = sheets.flatMap((name) =>
      parseCss(readFileSync(resolve(client, name), "utf8"))
        .filter((rule) => (token(rule.declarations.get("color")) ?? "").startsWith("brand-"))
        .filter(
          (rule) =>
            !rule.declarations.has("background") && !rule.declarations.has("background-color"),
        )
        .map((rule) => `${name}: ${rule.selector}`),
    );
    expect(unfilled).toEqual([]);
  });

  it("never sets text in the orange that fails on light surfaces", () => {
    const orangeText = appRules
      .filter((rule) =>
        /^(color-highlight|brand-orange[\w-]*)$/.test(token(rule.declarations.get("color")) ?? ""),
      )
      .map((rule) => rule.selector);
    expect(orangeText).toEqual([]);
  });
});
