import { displayShortcut, matchesShortcut, modKeyOf } from "./shortcuts";
import type { KeyPress } from "./shortcuts";

function press(key: string, held: Partial<Omit<KeyPress, "key">> = {}): KeyPress {
  return { key, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...held };
}

describe("the command modifier", () => {
  it.each([
    ["macos", "meta"],
    ["MacIntel", "meta"],
    ["iPad", "meta"],
    ["linux", "control"],
    ["Linux x86_64", "control"],
    ["Win32", "control"],
    ["", "control"],
  ])("is %j → %s", (platform, mod) => {
    expect(modKeyOf(platform)).toBe(mod);
  });
});

describe("matching a shortcut", () => {
  it.each<[string, KeyPress, "meta" | "control", boolean]>([
    ["Mod+2", press("2", { ctrlKey: true }), "control", true],
    ["Mod+2", press("2", { metaKey: true }), "control", false],
    ["Mod+2", press("2", { metaKey: true }), "meta", true],
    ["Mod+2", press("2", { ctrlKey: true }), "meta", false],
    ["Mod+2", press("2"), "control", false],
    ["Mod+2", press("2", { ctrlKey: true, altKey: true }), "control", false],
    ["Mod+2", press("2", { ctrlKey: true, shiftKey: true }), "control", false],
    ["Mod+Shift+V", press("V", { ctrlKey: true, shiftKey: true }), "control", true],
    ["Mod+Shift+V", press("v", { ctrlKey: true }), "control", false],
    ["Mod+,", press(",", { ctrlKey: true }), "control", true],
    ["Mod+K", press("k", { ctrlKey: true }), "control", true],
    // "?" needs Shift on most layouts; Shift only counts for shortcuts with Mod.
    ["?", press("?", { shiftKey: true }), "control", true],
    ["?", press("?", { ctrlKey: true, shiftKey: true }), "control", false],
    ["F1", press("F1"), "control", true],
    ["F1", press("F1", { altKey: true }), "control", false],
    // Marathi InScript types Devanagari: the key's place decides.
    ["Mod+K", press("क", { code: "KeyK", ctrlKey: true }), "control", true],
    ["Mod+2", press("२", { code: "Digit2", ctrlKey: true }), "control", true],
    ["Mod+L", press("त", { code: "KeyL", ctrlKey: true }), "control", true],
    ["Mod+,", press("ड", { code: "Comma", ctrlKey: true }), "control", true],
    ["?", press("य", { code: "Slash", shiftKey: true }), "control", true],
    ["Mod+K", press("क", { code: "KeyJ", ctrlKey: true }), "control", false],
    // A Latin layout keeps its own letters, wherever they sit.
    ["Mod+K", press("k", { code: "KeyL", ctrlKey: true }), "control", true],
    ["Mod+K", press("l", { code: "KeyK", ctrlKey: true }), "control", false],
  ])("%s against %j (%s) → %s", (shortcut, key, mod, expected) => {
    expect(matchesShortcut(shortcut, key, mod)).toBe(expected);
  });
});

describe("showing a shortcut", () => {
  it.each([
    ["Mod+Shift+Y", "control", "Ctrl+Shift+Y"],
    ["Mod+Shift+Y", "meta", "⌘+⇧+Y"],
    ["Mod+,", "control", "Ctrl+,"],
    ["?", "meta", "?"],
  ] as const)("%s on %s is %s", (shortcut, mod, shown) => {
    expect(displayShortcut(shortcut, mod)).toBe(shown);
  });
});
