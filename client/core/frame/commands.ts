import type { MessageKey } from "../i18n/catalog";
import type { Member } from "./member";
import { mayOpen } from "./registry";
import type { NavGroup, RouteDescriptor } from "./registry";

export { NAV_GROUPS, type NavGroup } from "./registry";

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

const ACTIONS: readonly Command[] = [
  { id: "language", labelKey: "desktop.palette.language", shortcut: "Mod+L" },
  { id: "shortcuts", labelKey: "desktop.shortcuts.title", shortcut: "?" },
  { id: "help", labelKey: "shell.footer.help", shortcut: "F1", nav: "help" },
  { id: "whatsNew", labelKey: "shell.footer.whatsNew", nav: "whatsNew" },
  { id: "switchSchool", labelKey: "desktop.nav.switchSchool" },
  { id: "signOut", labelKey: "desktop.common.signOut" },
];

function commandOf(descriptor: RouteDescriptor): Command | null {
  const { entry } = descriptor;
  if (!entry) return null;
  const command: Command = {
    id: descriptor.name,
    labelKey: descriptor.labelKey,
    nav: descriptor.name,
  };
  if (entry.shortcut !== undefined) command.shortcut = entry.shortcut;
  if (entry.group !== undefined) command.group = entry.group;
  return command;
}

/** Every command of a role's destinations before the member's own rights are applied. */
export function roleCommands(routes: readonly RouteDescriptor[]): readonly Command[] {
  return [...routes.flatMap((descriptor) => commandOf(descriptor) ?? []), ...ACTIONS];
}

/** The member's commands, in order; one list feeds the sidebar, palette, menu and keyboard. */
export function commandsFor(
  routes: readonly RouteDescriptor[],
  member: Member,
  canSwitch: boolean,
): Command[] {
  const open = routes.filter((descriptor) => mayOpen(member, descriptor));
  return roleCommands(open).filter((command) => command.id !== "switchSchool" || canSwitch);
}

/** Route commands, the ones the sidebar shows as destinations (help has its own place). */
export function isDestination(command: Command): boolean {
  return command.nav !== undefined && command.id !== "help" && command.id !== "whatsNew";
}
