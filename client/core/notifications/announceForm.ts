import type { Classroom, NewAnnouncement } from "../service";
import { parseWholeNumber } from "../ui/wholeNumber";

export const TEXT_MAX = 1000;
export const DAYS_MIN = 1;
export const DAYS_MAX = 30;
export const DAYS_DEFAULT = "7";
const DAY_MS = 86400000;

export type MessageLanguage = "en" | "mr";

export interface AnnounceDraft {
  classroomId: string;
  days: string;
  en: string;
  mr: string;
}

export function parseDays(text: string): number | null {
  return parseWholeNumber(text, DAYS_MIN, DAYS_MAX);
}

export type DraftProblem = "days" | "not_ready" | null;

/** Why the draft cannot be posted yet, or null when it can. */
export function draftProblem(draft: AnnounceDraft): DraftProblem {
  if (parseDays(draft.days) === null) return "days";
  if (draft.classroomId === "" || draft.en.trim() === "") return "not_ready";
  // The text areas stop at the limit; a pasted or scripted text may not.
  if (draft.en.length > TEXT_MAX || draft.mr.length > TEXT_MAX) return "not_ready";
  return null;
}

/** The request for a postable draft: trimmed texts, a blank Marathi text as null. */
export function newAnnouncement(draft: AnnounceDraft, now: number): NewAnnouncement | null {
  const days = parseDays(draft.days);
  if (days === null || draftProblem(draft) !== null) return null;
  const mr = draft.mr.trim();
  return {
    text: { en: draft.en.trim(), mr: mr === "" ? null : mr },
    expiresAt: new Date(now + days * DAY_MS).toISOString(),
  };
}

/** The classes a member may address: every class for a school admin, a teacher's own otherwise. */
export function classesFor(
  classes: readonly Classroom[],
  member: { role: string; membershipId: string },
): Classroom[] {
  if (member.role === "school_admin") return [...classes];
  return classes.filter(
    (room) =>
      Array.isArray(room.teacherMembershipIds) &&
      room.teacherMembershipIds.includes(member.membershipId),
  );
}

/** The tab a key moves to, or null for keys the tabs do not use. */
export function tabForKey(key: string, from: MessageLanguage): MessageLanguage | null {
  switch (key) {
    case "Home":
      return "en";
    case "End":
      return "mr";
    case "ArrowLeft":
    case "ArrowRight":
    case "ArrowUp":
    case "ArrowDown":
      return from === "en" ? "mr" : "en";
    default:
      return null;
  }
}
