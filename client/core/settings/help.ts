import type { Role } from "../frame/member";

export type HelpSection = "student" | "teacher" | "admin";

export const HELP_TOPICS: Readonly<Record<HelpSection, readonly string[]>> = {
  student: ["practice", "classTest", "flag", "results", "progress"],
  teacher: ["papers", "classTests", "grading", "heatmap", "rehearsal"],
  admin: ["people", "curriculum", "reports"],
};

const ORDER: readonly HelpSection[] = ["student", "teacher", "admin"];

export function sectionOf(role: Role): HelpSection {
  return role === "school_admin" ? "admin" : role;
}

/** The member's own section first, then the others in their usual order. */
export function helpSections(role: Role): HelpSection[] {
  const own = sectionOf(role);
  return [own, ...ORDER.filter((section) => section !== own)];
}
