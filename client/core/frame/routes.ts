import type { MessageKey } from "../i18n/catalog";
import type { Role } from "./member";

export type RouteParamValue = string | number | boolean;

/** A destination: a screen name and that screen's parameters. */
export interface Route {
  name: string;
  params?: Readonly<Record<string, RouteParamValue>>;
}

export type Navigate = (route: Route) => void;

export const HOME: Route = { name: "home" };

const SHARED = ["home", "settings", "notifications", "help", "whatsNew"];

const ROLE_ROUTES: Record<Role, ReadonlySet<string>> = {
  student: new Set([
    ...SHARED,
    "tests",
    "exam",
    "receipt",
    "practice",
    "bookmarks",
    "results",
    "practicals",
    "journal",
    "videos",
  ]),
  teacher: new Set([
    ...SHARED,
    "tests",
    "ledger",
    "grading",
    "gradeAttempt",
    "classMarks",
    "heatmap",
    "questions",
    "newQuestion",
    "question",
    "library",
    "importDetail",
    "papers",
    "format",
    "practicals",
    "practical",
    "classJournals",
    "studentJournal",
    "gallery",
    "announce",
  ]),
  school_admin: new Set([
    ...SHARED,
    "people",
    "classes",
    "roster",
    "years",
    "consent",
    "privacy",
    "schoolProfile",
    "schoolSettings",
    "assessments",
    "reports",
    "gallery",
    "announce",
  ]),
};

export function routeNamesOf(role: Role): ReadonlySet<string> {
  return ROLE_ROUTES[role];
}

/** The route as the role can open it: a name the role does not have opens home. */
export function resolveRoute(role: Role, route: Route): Route {
  return ROLE_ROUTES[role].has(route.name) ? route : HOME;
}

// Teacher routes that need authoring rights; without them the screen is a no-access warning.
export const AUTHORING_ROUTES: ReadonlySet<string> = new Set([
  "papers",
  "newQuestion",
  "library",
  "importDetail",
]);

// Detail routes count as their list's sidebar entry when marking the current entry.
const RELATED: Readonly<Record<string, string>> = {
  newQuestion: "questions",
  question: "questions",
  importDetail: "library",
  format: "papers",
  grading: "tests",
  gradeAttempt: "tests",
  ledger: "tests",
  classMarks: "tests",
  practical: "practicals",
  studentJournal: "practicals",
};

/** The name of the sidebar entry that stands for this route. */
export function entryRouteOf(name: string): string {
  return RELATED[name] ?? name;
}

// Names of destinations that no command opens directly.
const DETAIL_LABELS: Readonly<Record<string, MessageKey>> = {
  exam: "desktop.frame.route.exam",
  receipt: "desktop.frame.route.receipt",
  ledger: "desktop.frame.route.ledger",
  grading: "desktop.frame.route.grading",
  gradeAttempt: "desktop.frame.route.gradeAttempt",
  classMarks: "desktop.frame.route.classMarks",
  newQuestion: "desktop.frame.route.newQuestion",
  question: "desktop.frame.route.question",
  importDetail: "desktop.frame.route.importDetail",
  format: "desktop.frame.route.format",
  practical: "desktop.frame.route.practical",
  classJournals: "desktop.frame.route.classJournals",
  studentJournal: "desktop.frame.route.studentJournal",
  help: "shell.footer.help",
  whatsNew: "shell.footer.whatsNew",
};

/** The catalogue key that names a destination, from the command that opens it where one does. */
export function routeLabelKey(
  name: string,
  commands: readonly { nav?: string; labelKey: MessageKey }[],
): MessageKey {
  const direct = DETAIL_LABELS[name];
  if (direct) return direct;
  const command = commands.find((entry) => entry.nav === name);
  return command ? command.labelKey : "desktop.nav.home";
}

export function sameRoute(a: Route, b: Route): boolean {
  if (a.name !== b.name) return false;
  const left = a.params ?? {};
  const right = b.params ?? {};
  const keys = Object.keys(left);
  return keys.length === Object.keys(right).length && keys.every((key) => left[key] === right[key]);
}
