// @vitest-environment jsdom
import { bench, describe } from "vitest";
import { filterCommands } from "../core/frame/CommandPalette";
import { commandsFor } from "../core/frame/commands";
import { shortcutFor } from "../core/frame/shortcuts";
import { ADMIN, STUDENT, TEACHER } from "../core/frame/testing/fixtures";
import en from "../i18n/en.json";
import { appRoutes } from "./routes";
import { mountFrame } from "./testing/mount";

// The frame's own costs in jsdom: building a role's frame with services that answer at once and
// one navigation from the sidebar, the palette's filter per typed character and the shortcut
// lookup per key press. jsdom is no browser, so the mount figures are upper bounds of the
// script's share; persona-to-frame in Chromium is measured by boot.mjs.
// Run from client/: npx vitest bench --run app/frame

describe("frame", () => {
  for (const member of [STUDENT, TEACHER, ADMIN]) {
    bench(`mount the ${member.role} frame and navigate once`, async () => {
      const frame = await mountFrame(member);
      await frame.click("nav-notifications");
      await frame.unmount();
    });
  }

  const commands = commandsFor(appRoutes.school_admin, ADMIN, true);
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
