import { announceRoute } from "../core/notifications/routes";
import { lazyScreens } from "../core/frame/lazyScreens";
import { defineRoute } from "../core/frame/registry";
import type { RouteMapOf } from "../core/frame/registry";

// The teaching screens are fetched the first time one of them opens.
const screen = lazyScreens(() => import("./routes").then((module) => module.teachingScreens));

/** The video gallery; school admins have it too. */
export const galleryRoute = defineRoute({
  name: "gallery",
  labelKey: "desktop.gallery.title",
  entry: { shortcut: "Mod+Shift+V", group: "bank" },
  screen: screen("gallery"),
});

/** The teacher's destinations, in the order of the sidebar and the palette. */
export const teachingRoutes = [
  defineRoute({
    name: "home",
    labelKey: "desktop.nav.home",
    entry: { shortcut: "Mod+1" },
    screen: screen("home"),
  }),
  defineRoute({
    name: "tests",
    labelKey: "desktop.teacher.nav.tests",
    entry: { shortcut: "Mod+2", group: "marking" },
    screen: screen("tests"),
  }),
  defineRoute({
    name: "questions",
    labelKey: "desktop.teacher.nav.questions",
    entry: { shortcut: "Mod+4", group: "bank" },
    screen: screen("questions"),
  }),
  defineRoute({
    name: "papers",
    labelKey: "desktop.teacher.nav.papers",
    entry: { shortcut: "Mod+5", group: "marking" },
    capability: "authoring",
    screen: screen("papers"),
  }),
  defineRoute({
    name: "practicals",
    labelKey: "desktop.teacher.nav.practicals",
    entry: { shortcut: "Mod+6", group: "classes" },
    screen: screen("practicals"),
  }),
  defineRoute({
    name: "library",
    labelKey: "desktop.teacher.nav.library",
    entry: { shortcut: "Mod+7", group: "bank" },
    capability: "authoring",
    screen: screen("library"),
  }),
  announceRoute,
  defineRoute({
    name: "heatmap",
    labelKey: "desktop.heatmap.nav",
    entry: { shortcut: "Mod+9", group: "classes" },
    screen: screen("heatmap"),
  }),
  galleryRoute,
  defineRoute({
    name: "ledger",
    labelKey: "desktop.frame.route.ledger",
    within: "tests",
    parent: "tests",
    params: { assignmentId: "string" },
    screen: screen("ledger"),
  }),
  defineRoute({
    name: "grading",
    labelKey: "desktop.frame.route.grading",
    within: "tests",
    params: { assignmentId: "string", title: "string?" },
    screen: screen("grading"),
  }),
  defineRoute({
    name: "gradeAttempt",
    labelKey: "desktop.frame.route.gradeAttempt",
    within: "tests",
    parent: "grading",
    params: { assignmentId: "string", membershipId: "string", title: "string?" },
    screen: screen("gradeAttempt"),
  }),
  defineRoute({
    name: "classMarks",
    labelKey: "desktop.frame.route.classMarks",
    within: "tests",
    parent: "tests",
    params: { assignmentId: "string" },
    screen: screen("classMarks"),
  }),
  defineRoute({
    name: "newQuestion",
    labelKey: "desktop.frame.route.newQuestion",
    within: "questions",
    parent: "questions",
    capability: "authoring",
    screen: screen("newQuestion"),
  }),
  defineRoute({
    name: "question",
    labelKey: "desktop.frame.route.question",
    within: "questions",
    parent: "questions",
    params: { versionId: "string" },
    screen: screen("question"),
  }),
  defineRoute({
    name: "importDetail",
    labelKey: "desktop.frame.route.importDetail",
    within: "library",
    parent: "library",
    capability: "authoring",
    params: { importId: "string", checking: "boolean?" },
    screen: screen("importDetail"),
  }),
  defineRoute({
    name: "format",
    labelKey: "desktop.frame.route.format",
    within: "papers",
    parent: "papers",
    params: { versionId: "string" },
    screen: screen("format"),
  }),
  defineRoute({
    name: "practical",
    labelKey: "desktop.frame.route.practical",
    within: "practicals",
    parent: "practicals",
    params: { assignmentId: "string" },
    screen: screen("practical"),
  }),
  defineRoute({
    name: "classJournals",
    labelKey: "desktop.frame.route.classJournals",
    parent: "practicals",
    params: { classroomId: "string" },
    screen: screen("classJournals"),
  }),
  defineRoute({
    name: "studentJournal",
    labelKey: "desktop.frame.route.studentJournal",
    within: "practicals",
    parent: "practicals",
    params: { classroomId: "string", membershipId: "string" },
    screen: screen("studentJournal"),
  }),
] as const;

declare module "../core/frame/routes" {
  interface RouteParams extends RouteMapOf<typeof teachingRoutes> {}
}
