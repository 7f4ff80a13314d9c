import { commandsFor } from "../core/frame/commands";
import { shortcutFor } from "../core/frame/shortcuts";
import type { KeyPress } from "../core/frame/shortcuts";
import { TEACHER } from "../core/frame/testing/fixtures";
import { appRoutes } from "./routes";

function press(key: string, held: Partial<Omit<KeyPress, "key">> = {}): KeyPress {
  return { key, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...held };
}

describe("what a key press does", () => {
  const commands = commandsFor(appRoutes.teacher, TEACHER, false);
  const run = (key: KeyPress, typing: boolean) => {
    const outcome = shortcutFor(key, commands, "control", typing);
    return outcome.kind === "command" ? outcome.command.id : outcome.kind;
  };

  it.each<[string, KeyPress, boolean, string]>([
    ["Mod+K opens the palette", press("k", { ctrlKey: true }), false, "palette"],
    ["Mod+K opens the palette while typing", press("k", { ctrlKey: true }), true, "palette"],
    ["Mod+2 opens class tests", press("2", { ctrlKey: true }), false, "tests"],
    ["Mod+2 also while typing", press("2", { ctrlKey: true }), true, "tests"],
    ["? opens the shortcuts", press("?", { shiftKey: true }), false, "shortcuts"],
    ["? is a character while typing", press("?", { shiftKey: true }), true, "none"],
    ["F1 is ignored while typing", press("F1"), true, "none"],
    [
      "Ctrl+Shift+V opens the gallery",
      press("V", { ctrlKey: true, shiftKey: true }),
      false,
      "gallery",
    ],
    // Pasting as plain text belongs to the field.
    ["Ctrl+Shift+V pastes in a field", press("V", { ctrlKey: true, shiftKey: true }), true, "none"],
    ["Ctrl+V pastes in a field", press("v", { ctrlKey: true }), true, "none"],
  ])("%s", (_name, key, typing, expected) => {
    expect(run(key, typing)).toBe(expected);
  });
});
