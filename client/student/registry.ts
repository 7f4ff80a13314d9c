import { lazyScreens } from "../core/frame/lazyScreens";
import { defineRoute } from "../core/frame/registry";
import type { RouteMapOf } from "../core/frame/registry";

// The student's screens are fetched the first time one of them opens.
const screen = lazyScreens(() => import("./routes").then((module) => module.studentScreens));

/** The student's destinations, in the order of the sidebar and the palette. */
export const studentRoutes = [
  defineRoute({
    name: "home",
    labelKey: "mobile.tabs.home",
    entry: { shortcut: "Mod+1" },
    screen: screen("home"),
  }),
  defineRoute({
    name: "practice",
    labelKey: "mobile.tabs.practice",
    entry: { shortcut: "Mod+4" },
    screen: screen("practice"),
  }),
  defineRoute({
    name: "tests",
    labelKey: "mobile.tabs.tests",
    entry: { shortcut: "Mod+8" },
    screen: screen("tests"),
  }),
  defineRoute({
    name: "results",
    labelKey: "mobile.tabs.progress",
    entry: { shortcut: "Mod+2" },
    screen: screen("results"),
  }),
  defineRoute({
    name: "practicals",
    labelKey: "mobile.practicals.title",
    entry: { shortcut: "Mod+5", group: "more" },
    screen: screen("practicals"),
  }),
  defineRoute({
    name: "journal",
    labelKey: "mobile.journals.title",
    entry: { shortcut: "Mod+6", group: "more" },
    screen: screen("journal"),
  }),
  defineRoute({
    name: "videos",
    labelKey: "desktop.videos.title",
    entry: { shortcut: "Mod+9", group: "more" },
    screen: screen("videos"),
  }),
  defineRoute({
    name: "bookmarks",
    labelKey: "desktop.student.bookmarks.title",
    entry: { shortcut: "Mod+7", group: "more" },
    screen: screen("bookmarks"),
  }),
  defineRoute({
    name: "exam",
    labelKey: "desktop.frame.route.exam",
    params: { attemptId: "string", examMode: "boolean?" },
    // A test in exam mode has the window to itself.
    fullWindow: (route) => route.params?.examMode === true,
    screen: screen("exam"),
  }),
  defineRoute({
    name: "receipt",
    labelKey: "desktop.frame.route.receipt",
    params: { attemptId: "string", purpose: "string?" },
    screen: screen("receipt"),
  }),
] as const;

declare module "../core/frame/routes" {
  interface RouteParams extends RouteMapOf<typeof studentRoutes> {}
}
