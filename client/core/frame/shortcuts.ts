import type { Command } from "./commands";
import { isMacPlatform } from "./platform";

/** The platform's command modifier: Command on a Mac, Control everywhere else. */
export type ModKey = "meta" | "control";

export function modKeyOf(platform: string): ModKey {
  return isMacPlatform(platform) ? "meta" : "control";
}

export interface KeyPress {
  key: string;
  /** The physical key ("KeyK"); absent where the event does not say. */
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

// Keys of the US layout by their physical position, for layouts whose keys type another
// script: with Marathi InScript, Ctrl+K arrives as "क".
const POSITION_KEYS: Record<string, string> = { Comma: ",", Slash: "/", Period: "." };

function positionKey(code: string | undefined, shift: boolean): string | null {
  if (!code) return null;
  const letter = /^Key([A-Z])$/.exec(code)?.[1];
  if (letter) return letter.toLowerCase();
  const digit = /^Digit([0-9])$/.exec(code)?.[1];
  if (digit) return digit;
  if (code === "Slash" && shift) return "?";
  return POSITION_KEYS[code] ?? null;
}

/**
 * The key a shortcut compares with: the typed character where the layout types Latin text (so
 * other Latin layouts keep their own letters), the key's place on the keyboard otherwise.
 */
function shortcutKeyOf(press: KeyPress): string {
  // Named keys ("F1", "Escape") and Latin characters are taken as they come.
  const asTyped = /^[\x20-\x7e]$/.test(press.key) || /^[A-Z][A-Za-z0-9]+$/.test(press.key);
  if (asTyped) return press.key;
  return positionKey(press.code, press.shiftKey) ?? press.key;
}

function partsOf(shortcut: string): { mods: string[]; key: string } {
  // "Mod++" would name the plus key; split from the end so the last part is always the key.
  const parts = shortcut.split("+");
  const key = parts.pop() ?? "";
  if (key === "" && parts.length > 0 && parts[parts.length - 1] === "") {
    parts.pop();
    return { mods: parts, key: "+" };
  }
  return { mods: parts, key };
}

export function matchesShortcut(shortcut: string, press: KeyPress, mod: ModKey): boolean {
  const { mods, key } = partsOf(shortcut);
  if (key.toLowerCase() !== shortcutKeyOf(press).toLowerCase()) return false;
  if (press.altKey) return false;
  const wantsMod = mods.includes("Mod");
  const holdsMod = mod === "meta" ? press.metaKey : press.ctrlKey;
  if (wantsMod !== holdsMod) return false;
  if (wantsMod && mods.includes("Shift") !== press.shiftKey) return false;
  return true;
}

export function displayShortcut(shortcut: string, mod: ModKey): string {
  return shortcut
    .split("+")
    .map((part) => {
      if (part === "Mod") return mod === "meta" ? "⌘" : "Ctrl";
      if (part === "Shift" && mod === "meta") return "⇧";
      return part;
    })
    .join("+");
}

const TEXT_INPUT_TYPES = new Set([
  "text",
  "search",
  "email",
  "url",
  "tel",
  "password",
  "number",
  "date",
  "datetime-local",
  "month",
  "time",
  "week",
]);

/** Whether the element takes typed text (fields, text areas, lists, editable content, comboboxes). */
export function isTypingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLInputElement) return TEXT_INPUT_TYPES.has(target.type);
  if (target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true;
  if (target instanceof HTMLElement && target.isContentEditable) return true;
  if (target.closest('[contenteditable=""], [contenteditable="true"]')) return true;
  return target.closest('[role="combobox"]') !== null;
}

// What text fields do with the command modifier on their own: select all, copy, cut, paste,
// paste as plain text, undo and redo. Inside a field these stay the platform's.
const EDITING_KEYS = new Set(["a", "c", "x", "v", "z", "y"]);

function isEditingShortcut(press: KeyPress, mod: ModKey): boolean {
  const holdsMod = mod === "meta" ? press.metaKey : press.ctrlKey;
  return holdsMod && EDITING_KEYS.has(shortcutKeyOf(press).toLowerCase());
}

export const PALETTE_SHORTCUT = "Mod+K";

export type ShortcutOutcome =
  { kind: "palette" } | { kind: "command"; command: Command } | { kind: "none" };

/**
 * What a key press does in the frame. In a text field only shortcuts with the command modifier
 * count, and never those the field itself uses for editing.
 */
export function shortcutFor(
  press: KeyPress,
  commands: readonly Command[],
  mod: ModKey,
  typing: boolean,
): ShortcutOutcome {
  if (matchesShortcut(PALETTE_SHORTCUT, press, mod)) return { kind: "palette" };
  if (typing && isEditingShortcut(press, mod)) return { kind: "none" };
  const command = commands.find(
    (entry) =>
      entry.shortcut !== undefined &&
      (!typing || partsOf(entry.shortcut).mods.includes("Mod")) &&
      matchesShortcut(entry.shortcut, press, mod),
  );
  return command ? { kind: "command", command } : { kind: "none" };
}
