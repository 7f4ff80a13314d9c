// @vitest-environment jsdom
import { bench, describe } from "vitest";
import { filterCommands } from "./CommandPalette";
import { commandsFor } from "./commands";
import { shortcutFor } from "./shortcuts";
import { ADMIN, STUDENT, TEACHER } from "./testing/fixtures";
import { mountFrame } from "./testing/mount";
import en from "../../i18n/en.json";

// The frame's own costs in jsdom: building a role's frame with services that answer at once and
// one navigation from the sidebar, the palette's filter per typed character and the shortcut
// lookup per key press. jsdom is no browser, so the mount figures are upper bounds of the
// script's share; persona-to-frame in Chromium is measured by boot.mjs.
// Run from client/: npx vitest bench --run core/frame

describe("frame", () => {
  for (const member of [STUDENT, TEACHER, ADMIN]) {
    bench(`mount the ${member.role} frame and navigate once`, async () => {
      const frame = await mountFrame(member);
      await frame.click("nav-notifications");
      await frame.unmount();
    });
  }

  const commands = commandsFor(ADMIN, true);
  const label = (command: { labelKey: string }) =>
    (en as Record<string, string>)[command.labelKey] ?? "";
  const typed = "school settings";
  let at = 0;
  bench("palette filter per typed character", () => {
    at = (at + 1) % typed.length;
    filterCommands(commands, typed.slice(0, at + 1), label, "en-IN");
  });

  const press = { key: "y", ctrlKey: true, metaKey: false, shiftKey: true, altKey: false };
  bench("shortcut lookup per key press", () => {
    shortcutFor(press, commands, "control", false);
  });
});
