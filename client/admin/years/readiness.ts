import type { PlainRouteName } from "../../core/frame/routes";
import type { AcademicYear, Classroom } from "../../core/service/catalogue/records";
import type { Member } from "../../core/service/catalogue/schoolAdmin";
import type { ConsentLedger } from "../../core/service/catalogue/workspace";
import { currentClasses } from "../classes/years";

export type ReadinessKey =
  "year" | "xi" | "xii" | "curriculum" | "formats" | "teachers" | "students" | "consent" | "bank";

export type WebTab = "curricula" | "formats";

export interface ReadinessItem {
  key: ReadinessKey;
  done: boolean;
  count: number;
  opens: { route: PlainRouteName } | { web: WebTab } | null;
}

export interface ReadinessSnapshot {
  years: AcademicYear[];
  classrooms: Classroom[];
  curriculumLevels: number[];
  publishedFormats: number;
  members: Member[];
  /** Students awaiting consent; null when unknown. */
  consentPending: number | null;
  /** Parts of the first published format short of questions; null when unknown. */
  bankShortfall?: number | null;
}

/** Students whose consent is still to come: minors without a grant, adults yet to accept. */
export function pendingConsents(ledger: ConsentLedger): number {
  return ledger.students.filter((s) => s.state === "pending" || s.state === "acceptance_required")
    .length;
}

/**
 * The next setup steps, in order. Classes count for this year only: last year's sections and
 * next year's planned ones say nothing about whether the school is ready now.
 */
export function readinessItems(snapshot: ReadinessSnapshot): ReadinessItem[] {
  const classes = currentClasses(snapshot.classrooms, snapshot.years);
  const ofLevel = (level: number) => classes.filter((room) => room.standard === level).length;
  const curricula = new Set(snapshot.curriculumLevels);
  const uncovered = new Set(
    classes.map((room) => room.standard).filter((level) => !curricula.has(level)),
  ).size;
  const untaught = classes.filter((room) => room.teacherMembershipIds.length === 0).length;
  const students = snapshot.members.filter(
    (m) => m.role === "student" && m.status === "active",
  ).length;
  const items: ReadinessItem[] = [
    {
      key: "year",
      done: snapshot.years.some((y) => y.status === "current"),
      count: 0,
      opens: { route: "years" },
    },
    { key: "xi", done: ofLevel(11) > 0, count: ofLevel(11), opens: { route: "classes" } },
    { key: "xii", done: ofLevel(12) > 0, count: ofLevel(12), opens: { route: "classes" } },
    {
      key: "curriculum",
      done: classes.length > 0 && uncovered === 0,
      count: uncovered,
      opens: { web: "curricula" },
    },
    {
      key: "formats",
      done: snapshot.publishedFormats > 0,
      count: snapshot.publishedFormats,
      opens: { web: "formats" },
    },
    {
      key: "teachers",
      done: classes.length > 0 && untaught === 0,
      count: untaught,
      opens: { route: "classes" },
    },
    { key: "students", done: students > 0, count: students, opens: { route: "roster" } },
  ];
  if (snapshot.consentPending !== null)
    items.push({
      key: "consent",
      done: snapshot.consentPending === 0,
      count: snapshot.consentPending,
      opens: { route: "consent" },
    });
  const shortfall = snapshot.bankShortfall ?? null;
  if (shortfall !== null)
    items.push({ key: "bank", done: shortfall === 0, count: shortfall, opens: null });
  return items;
}

/** The web staff console at one of its tabs, in the interface language. */
export function consolePath(schoolId: string, tab: WebTab, locale: string): string {
  return `/admin/schools/${encodeURIComponent(schoolId)}?tab=${tab}${locale === "mr" ? "&lang=mr" : ""}`;
}
