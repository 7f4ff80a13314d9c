import { lazyScreens } from "../core/frame/lazyScreens";
import { defineRoute } from "../core/frame/registry";
import type { RouteDescriptor, RouteMapOf } from "../core/frame/registry";
import { announceRoute } from "../core/notifications/routes";

// The administration screens are fetched the first time one of them opens.
const screen = lazyScreens(() => import("./routes").then((module) => module.adminScreens));

/** Destinations of other roles that the school admin has too; the app hands them in. */
export interface BorrowedRoutes {
  gallery: RouteDescriptor;
}

/** The school admin's destinations, in the order of the sidebar and the palette. */
export function adminRoutes(borrowed: BorrowedRoutes) {
  return [
    defineRoute({
      name: "home",
      labelKey: "desktop.nav.home",
      entry: { shortcut: "Mod+1" },
      screen: screen("home"),
    }),
    defineRoute({
      name: "people",
      labelKey: "desktop.admin.nav.people",
      entry: { shortcut: "Mod+2", group: "people" },
      screen: screen("people"),
    }),
    defineRoute({
      name: "classes",
      labelKey: "desktop.admin.nav.classes",
      entry: { shortcut: "Mod+4", group: "people" },
      screen: screen("classes"),
    }),
    defineRoute({
      name: "roster",
      labelKey: "desktop.admin.nav.roster",
      entry: { shortcut: "Mod+5", group: "people" },
      params: { classroomId: "string?" },
      screen: screen("roster"),
    }),
    defineRoute({
      name: "years",
      labelKey: "admin.tab.years",
      entry: { shortcut: "Mod+Shift+Y", group: "setup" },
      screen: screen("years"),
    }),
    defineRoute({
      name: "consent",
      labelKey: "admin.tab.consent",
      entry: { shortcut: "Mod+Shift+G", group: "people" },
      screen: screen("consent"),
    }),
    defineRoute({
      name: "privacy",
      labelKey: "admin.tab.privacy",
      entry: { shortcut: "Mod+Shift+P", group: "setup" },
      screen: screen("privacy"),
    }),
    defineRoute({
      name: "assessments",
      labelKey: "desktop.admin.nav.assessments",
      entry: { shortcut: "Mod+6", group: "marks" },
      screen: screen("assessments"),
    }),
    defineRoute({
      name: "reports",
      labelKey: "desktop.admin.nav.reports",
      entry: { shortcut: "Mod+7", group: "marks" },
      params: { assignmentId: "string?" },
      screen: screen("reports"),
    }),
    announceRoute,
    borrowed.gallery,
    defineRoute({
      name: "schoolProfile",
      labelKey: "desktop.profile.title",
      entry: { shortcut: "Mod+Shift+B", group: "setup" },
      screen: screen("schoolProfile"),
    }),
    defineRoute({
      name: "schoolSettings",
      labelKey: "desktop.admin.nav.schoolSettings",
      entry: { shortcut: "Mod+9", group: "setup" },
      screen: screen("schoolSettings"),
    }),
  ] as const;
}

declare module "../core/frame/routes" {
  interface RouteParams extends RouteMapOf<ReturnType<typeof adminRoutes>> {}
}
