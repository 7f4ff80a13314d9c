import { lazyScreens } from "../frame/lazyScreens";
import { defineRoute } from "../frame/registry";
import type { RouteMapOf } from "../frame/registry";

// The screens are fetched the first time one of them opens.
const screen = lazyScreens(() => import("./screens").then((module) => module.settingsScreens));

/** The member's own settings; every role has them. */
export const settingsRoute = defineRoute({
  name: "settings",
  labelKey: "desktop.settings.title",
  entry: { shortcut: "Mod+,", group: "more" },
  screen: screen("settings"),
});

/** Help and what is new: every role reaches them from the frame's own commands. */
export const helpRoute = defineRoute({
  name: "help",
  labelKey: "shell.footer.help",
  screen: screen("help"),
});

export const whatsNewRoute = defineRoute({
  name: "whatsNew",
  labelKey: "shell.footer.whatsNew",
  screen: screen("whatsNew"),
});

declare module "../frame/routes" {
  interface RouteParams extends RouteMapOf<
    [typeof settingsRoute, typeof helpRoute, typeof whatsNewRoute]
  > {}
}
