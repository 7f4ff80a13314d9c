import type { MessageKey } from "../i18n/catalog";
import { canAuthor } from "./member";
import type { Member, Role } from "./member";

export type NavGroup = "people" | "classes" | "marking" | "marks" | "bank" | "setup" | "more";

export const NAV_GROUPS: readonly { id: NavGroup; labelKey: MessageKey }[] = [
  { id: "people", labelKey: "admin.navigation.group.people" },
  { id: "classes", labelKey: "admin.navigation.group.classes" },
  { id: "marking", labelKey: "admin.navigation.group.marking" },
  { id: "marks", labelKey: "admin.navigation.group.marks" },
  { id: "bank", labelKey: "admin.navigation.group.bank" },
  { id: "setup", labelKey: "admin.navigation.group.setup" },
  { id: "more", labelKey: "mobile.tabs.more" },
];

export type ActionId = "language" | "shortcuts" | "help" | "whatsNew" | "switchSchool" | "signOut";

/** Something the member can do from the sidebar, the palette or the keyboard. */
export interface Command {
  id: string;
  labelKey: MessageKey;
  /** Text such as "Mod+Shift+Y"; "Mod" is the platform's command modifier. */
  shortcut?: string;
  /** The route it opens; commands without one are actions. */
  nav?: string;
  group?: NavGroup;
}

function go(id: string, labelKey: MessageKey, shortcut: string, group?: NavGroup): Command {
  return group ? { id, labelKey, shortcut, nav: id, group } : { id, labelKey, shortcut, nav: id };
}

const NOTIFICATIONS = go("notifications", "desktop.notifications.title", "Mod+3", "more");
const SETTINGS = go("settings", "desktop.settings.title", "Mod+,", "more");
const ANNOUNCE = go("announce", "desktop.announce.title", "Mod+8");
const GALLERY = go("gallery", "desktop.gallery.title", "Mod+Shift+V", "bank");

const ROLE_COMMANDS: Record<Role, readonly Command[]> = {
  school_admin: [
    go("home", "desktop.nav.home", "Mod+1"),
    go("people", "desktop.admin.nav.people", "Mod+2", "people"),
    go("classes", "desktop.admin.nav.classes", "Mod+4", "people"),
    go("roster", "desktop.admin.nav.roster", "Mod+5", "people"),
    go("years", "admin.tab.years", "Mod+Shift+Y", "setup"),
    go("consent", "admin.tab.consent", "Mod+Shift+G", "people"),
    go("privacy", "admin.tab.privacy", "Mod+Shift+P", "setup"),
    go("assessments", "desktop.admin.nav.assessments", "Mod+6", "marks"),
    go("reports", "desktop.admin.nav.reports", "Mod+7", "marks"),
    ANNOUNCE,
    GALLERY,
    go("schoolProfile", "desktop.profile.title", "Mod+Shift+B", "setup"),
    go("schoolSettings", "desktop.admin.nav.schoolSettings", "Mod+9", "setup"),
    NOTIFICATIONS,
    SETTINGS,
  ],
  teacher: [
    go("home", "desktop.nav.home", "Mod+1"),
    go("tests", "desktop.teacher.nav.tests", "Mod+2", "marking"),
    go("questions", "desktop.teacher.nav.questions", "Mod+4", "bank"),
    go("papers", "desktop.teacher.nav.papers", "Mod+5", "marking"),
    go("practicals", "desktop.teacher.nav.practicals", "Mod+6", "classes"),
    go("library", "desktop.teacher.nav.library", "Mod+7", "bank"),
    ANNOUNCE,
    go("heatmap", "desktop.heatmap.nav", "Mod+9", "classes"),
    GALLERY,
    NOTIFICATIONS,
    SETTINGS,
  ],
  student: [
    go("home", "mobile.tabs.home", "Mod+1"),
    go("practice", "mobile.tabs.practice", "Mod+4"),
    go("tests", "mobile.tabs.tests", "Mod+8"),
    go("results", "mobile.tabs.progress", "Mod+2"),
    go("practicals", "mobile.practicals.title", "Mod+5", "more"),
    go("journal", "mobile.journals.title", "Mod+6", "more"),
    go("videos", "desktop.videos.title", "Mod+9", "more"),
    go("bookmarks", "desktop.student.bookmarks.title", "Mod+7", "more"),
    NOTIFICATIONS,
    SETTINGS,
  ],
};

const ACTIONS: readonly Command[] = [
  { id: "language", labelKey: "desktop.palette.language", shortcut: "Mod+L" },
  { id: "shortcuts", labelKey: "desktop.shortcuts.title", shortcut: "?" },
  { id: "help", labelKey: "shell.footer.help", shortcut: "F1", nav: "help" },
  { id: "whatsNew", labelKey: "shell.footer.whatsNew", nav: "whatsNew" },
  { id: "switchSchool", labelKey: "desktop.nav.switchSchool" },
  { id: "signOut", labelKey: "desktop.common.signOut" },
];

const AUTHORING_COMMANDS = new Set(["papers", "library"]);

/** Every command of a role before the member's own rights are applied (names of destinations). */
export function roleCommands(role: Role): readonly Command[] {
  return [...ROLE_COMMANDS[role], ...ACTIONS];
}

/** The member's commands, in order; one list feeds the sidebar, palette, menu and keyboard. */
export function commandsFor(member: Member, canSwitch: boolean): Command[] {
  const authoring = canAuthor(member);
  return roleCommands(member.role).filter(
    (command) =>
      (command.id !== "switchSchool" || canSwitch) &&
      (authoring || !AUTHORING_COMMANDS.has(command.id)),
  );
}

/** Route commands, the ones the sidebar shows as destinations (help has its own place). */
export function isDestination(command: Command): boolean {
  return command.nav !== undefined && command.id !== "help" && command.id !== "whatsNew";
}
