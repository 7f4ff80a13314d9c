import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { findRule, parseCss } from "./cssRules";
import { inlineTokens } from "./tokensPlugin";

const indexHtml = readFileSync(resolve(import.meta.dirname, "../../index.html"), "utf8");
const tokensCss = readFileSync(resolve(import.meta.dirname, "tokens.css"), "utf8");

// The token set as the product defines it: name, light value, dark value (null where the
// token does not change with the theme, or is checked by name only).
const TOKENS: ReadonlyArray<readonly [string, string | null, string | null]> = [
  ["brand-teal", "#123a34", null],
  ["brand-teal-deep", "#0a1f1b", null],
  ["brand-teal-mid", "#15403a", null],
  ["brand-teal-light", "#2a6b5e", null],
  ["brand-orange", "#ec5b2a", null],
  ["brand-orange-bright", "#ff6b3d", null],
  ["brand-orange-deep", "#c8441a", null],
  ["brand-cream", "#f6f3ec", null],
  ["brand-ink", "#1b1814", null],
  ["color-canvas", "#f6f3ec", "#071513"],
  ["color-surface", "#ffffff", "#0d2521"],
  ["color-surface-muted", "#efeadf", "#11302b"],
  ["color-surface-raised", "#ffffff", "#12302a"],
  ["color-text", "#1b1814", "#f1efe7"],
  ["color-text-muted", "#4d5a55", "#9fb0a8"],
  ["color-border", "#d9d2c3", "#24463f"],
  ["color-border-strong", "#6b7570", "#6f918a"],
  ["color-border-subtle", "#e8e2d6", "#1b3a34"],
  ["color-accent", "#123a34", "#ff6b3d"],
  ["color-on-accent", "#f6f3ec", "#071513"],
  ["color-link", "#123a34", "#ff6b3d"],
  ["color-highlight", "#ec5b2a", "#ec5b2a"],
  ["color-highlight-text", "#b23c16", "#ff6b3d"],
  ["color-danger", "#b3261e", "#ff8a80"],
  ["color-success", "#1f6b45", "#7fd1a8"],
  ["color-warning", "#8a4b00", "#f5c26b"],
  ["color-focus-ring", "#c8441a", "#ff6b3d"],
  ["space-xxs", "2px", null],
  ["space-xs", "4px", null],
  ["space-sm", "8px", null],
  ["space-gap", "12px", null],
  ["space-md", "16px", null],
  ["space-section", "20px", null],
  ["space-lg", "24px", null],
  ["space-lg2", "32px", null],
  ["space-xl", "40px", null],
  ["space-xl2", "48px", null],
  ["space-xxl", "64px", null],
  ["text-sm", "0.875rem", null],
  ["text-md", "1rem", null],
  ["text-lg", "1.25rem", null],
  ["text-xl", "1.5rem", null],
  ["text-display", "1.75rem", null],
  ["text-hero", "1.75rem", null],
  ["text-section", "1.5rem", null],
  ["tracking-tight", "-0.035em", null],
  ["tracking-snug", "-0.02em", null],
  ["tracking-wide", "0.08em", null],
  ["radius-control", "12px", null],
  ["radius-card", "20px", null],
  ["radius-panel", "28px", null],
  ["radius-pill", "999px", null],
  ["radius", "12px", null],
  ["shadow-card", null, null],
  ["shadow-raised", null, null],
  ["shadow-float", null, null],
  ["shadow-glow", null, null],
  ["gradient-brand", null, null],
  ["gradient-warm", null, null],
  ["gradient-glass", null, null],
  ["gradient-cta", null, null],
  ["ease-spring", "cubic-bezier(0.34,1.4,0.64,1)", null],
  ["ease-out-expo", "cubic-bezier(0.16,1,0.3,1)", null],
  ["duration-fast", "150ms", null],
  ["duration-base", "250ms", null],
  ["duration-slow", "400ms", null],
  ["z-base", "0", null],
  ["z-sticky", "10", null],
  ["z-overlay", "40", null],
  ["z-dialog", "50", null],
  ["z-toast", "60", null],
  ["z-skip", "100", null],
  ["target", "44px", null],
  ["content-max", "72rem", null],
  ["prose-max", "40rem", null],
  ["font-body", null, null],
  ["font-code", null, null],
  ["c-micro", "10px", null],
  ["c-caption", "11px", null],
  ["c-footnote", "12px", null],
  ["c-callout", "13px", null],
  ["c-body", "14px", null],
  ["c-headline", "15px", null],
  ["c-title3", "16px", null],
  ["c-title2", "18px", null],
  ["c-title1", "22px", null],
  ["c-largeTitle", "20px", null],
  ["c-hero", "28px", null],
  ["c-radius-input", "10px", null],
  ["c-radius-chip", "10px", null],
  ["c-radius-card", "16px", null],
  ["c-radius-sheet", "24px", null],
  ["c-radius-pill", "999px", null],
  ["c-screen-pad", "16px", null],
  ["c-card-gap", "12px", null],
  ["c-section-gap", "20px", null],
  ["c-card-pad", "12px", null],
  ["c-button-height", "48px", null],
  ["c-input-height", "44px", null],
  ["c-tab-icon", "20px", null],
];

// Read what the entry page actually carries, not the source file: the inlining must not lose anything.
function builtTokenRules() {
  const page = inlineTokens(indexHtml, tokensCss);
  const match = /<style id="vx-tokens" nonce="__VX_NONCE__">([\s\S]*?)<\/style>/.exec(page);
  if (!match?.[1]) throw new Error("no vx-tokens element in the built page");
  return parseCss(match[1]);
}

const rules = builtTokenRules();
const root = findRule(rules, ":root");
const forcedDark = findRule(rules, ':root[data-theme="dark"]');
const systemDark = findRule(rules, ":root:not([data-theme])", [
  "@media (prefers-color-scheme:dark)",
]);

describe("built design tokens", () => {
  it("declare every token on the root with its light value", () => {
    const missing = TOKENS.filter(([name]) => !root?.declarations.has(`--vx-${name}`)).map(
      ([name]) => name,
    );
    expect(missing).toEqual([]);
    for (const [name, light] of TOKENS) {
      if (light !== null)
        expect([name, root?.declarations.get(`--vx-${name}`)]).toEqual([name, light]);
    }
  });

  it.each([
    ["a forced dark theme", forcedDark],
    ["a system dark preference", systemDark],
  ])("give every theme colour its dark value under %s", (_label, rule) => {
    const dark = TOKENS.filter(([, , value]) => value !== null);
    const declared = new Map(
      [...(rule?.declarations ?? [])].filter(([name]) => name.startsWith("--vx-")),
    );
    expect(Object.fromEntries(declared)).toEqual(
      Object.fromEntries(dark.map(([n, , v]) => [`--vx-${n}`, v])),
    );
  });

  it("name no token outside the table", () => {
    const known = new Set(TOKENS.map(([name]) => `--vx-${name}`));
    const extra = [...(root?.declarations.keys() ?? [])].filter(
      (n) => n.startsWith("--vx-") && !known.has(n),
    );
    expect(extra).toEqual([]);
  });

  it("put the shipped fonts first in the font stacks", () => {
    expect(root?.declarations.get("--vx-font-body")).toMatch(
      /^"Hanken Grotesk","Noto Sans Devanagari",.*sans-serif$/,
    );
    expect(root?.declarations.get("--vx-font-code")).toMatch(/^"JetBrains Mono",.*monospace$/);
  });

  it("react to the documented switches", () => {
    expect(findRule(rules, '[data-contrast="high"]')?.declarations).toEqual(
      new Map([
        ["--vx-color-text-muted", "var(--vx-color-text)"],
        ["--vx-color-border", "var(--vx-color-text)"],
      ]),
    );
    expect(findRule(rules, '[data-text-size="115"]')?.declarations.get("zoom")).toBe("1.15");
    expect(findRule(rules, '[data-text-size="130"]')?.declarations.get("zoom")).toBe("1.3");
    expect(findRule(rules, '[data-density="compact"] h1')?.declarations).toEqual(
      new Map([
        ["font-size", "var(--vx-c-largeTitle)"],
        ["font-weight", "600"],
        ["letter-spacing", "normal"],
      ]),
    );
    const switching = rules.find((r) => r.selector.startsWith("[data-theme-switching],"));
    expect(switching?.declarations.get("transition")).toBe("none !important");
    const reduced = findRule(rules, "*,*::before,*::after", [
      "@media (prefers-reduced-motion:reduce)",
    ]);
    expect(reduced?.declarations.get("animation-duration")).toBe("0.01ms !important");
    expect(reduced?.declarations.get("transition-duration")).toBe("0.01ms !important");
    expect(reduced?.declarations.get("scroll-behavior")).toBe("auto !important");
  });
});
