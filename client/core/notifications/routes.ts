import { lazyScreens } from "../frame/lazyScreens";
import { defineRoute } from "../frame/registry";
import type { RouteMapOf } from "../frame/registry";

// The screens are fetched the first time one of them opens.
const screen = lazyScreens(() => import("./screens").then((module) => module.notificationsScreens));

/** The notifications screen; every role has it. */
export const notificationsRoute = defineRoute({
  name: "notifications",
  labelKey: "desktop.notifications.title",
  entry: { shortcut: "Mod+3", group: "more" },
  screen: screen("notifications"),
});

/** The announcements screen, for the roles that post to classes. */
export const announceRoute = defineRoute({
  name: "announce",
  labelKey: "desktop.announce.title",
  entry: { shortcut: "Mod+8" },
  screen: screen("announce"),
});

declare module "../frame/routes" {
  interface RouteParams extends RouteMapOf<[typeof notificationsRoute, typeof announceRoute]> {}
}
