import type {
  ResultSummary,
  StudentJournal,
  StudentPractical,
} from "../../core/service/catalogue/student";
import { referenceSops } from "../../shared/journal/reference";
import { resultStateOf } from "../results/summary";

const referenceKeys = {
  11: new Set(referenceSops(11).map((s) => `${s.trackKey}\u0000${s.sopKey}`)),
  12: new Set(referenceSops(12).map((s) => `${s.trackKey}\u0000${s.sopKey}`)),
};

function inReference(standard: 11 | 12, trackKey: string, sopKey: string): boolean {
  return referenceKeys[standard].has(`${trackKey}\u0000${sopKey}`);
}

/** A list with each id once: a later record takes the place of the first. */
export function latestById<T>(records: readonly T[], idOf: (r: T) => unknown): T[] {
  const order: T[] = [];
  const at = new Map<unknown, number>();
  for (const r of records) {
    const id = idOf(r);
    const i = at.get(id);
    if (i === undefined) {
      at.set(id, order.length);
      order.push(r);
    } else {
      order[i] = r;
    }
  }
  return order;
}

export interface JournalLine {
  classroomId: string;
  standard: 11 | 12;
  unit: "tracks" | "activities";
  accepted: number;
  required: number;
  requirementsMet: boolean;
  signedOff: boolean;
  outsideReference: number;
}

export interface ComponentSummary {
  classTests: { assigned: number; released: number; missed: number };
  practicals: { assigned: number; submitted: number; released: number };
  journals: JournalLine[];
}

const list = <T>(v: readonly T[] | null | undefined): readonly T[] => (Array.isArray(v) ? v : []);

function journalLine(journal: StudentJournal): JournalLine {
  const standard: 11 | 12 = journal.standard === 12 ? 12 : 11;
  const completeness = journal.completeness ?? { met: false, total: 0, byTrack: {}, unmet: [] };
  const byTrack = completeness.byTrack ?? {};
  const outside = new Set<string>();
  for (const entry of list(journal.entries)) {
    if (typeof entry?.trackKey !== "string" || typeof entry.sopKey !== "string") continue;
    if (!inReference(standard, entry.trackKey, entry.sopKey))
      outside.add(`${entry.trackKey}\u0000${entry.sopKey}`);
  }
  return {
    classroomId: journal.classroomId,
    standard,
    unit: standard === 11 ? "tracks" : "activities",
    accepted:
      standard === 11
        ? Object.values(byTrack).filter((n) => typeof n === "number" && n > 0).length
        : typeof completeness.total === "number"
          ? completeness.total
          : 0,
    required: standard === 11 ? 4 : 12,
    requirementsMet: completeness.met === true,
    signedOff: journal.signoff?.state === "signed",
    outsideReference: outside.size,
  };
}

/** Each component on its own: class tests, practicals and every journal. */
export function componentSummary(
  results: readonly ResultSummary[],
  practicals: readonly StudentPractical[],
  journals: readonly StudentJournal[],
): ComponentSummary {
  const tests = latestById(results, (r) => r.assignmentId);
  const work = latestById(practicals, (p) => p.id);
  return {
    classTests: {
      assigned: tests.length,
      released: tests.filter((r) => resultStateOf(r) === "released").length,
      missed: tests.filter((r) => resultStateOf(r) === "missed").length,
    },
    practicals: {
      assigned: work.length,
      submitted: work.filter((p) => typeof p.submittedAt === "string").length,
      released: work.filter((p) => p.released === true).length,
    },
    journals: latestById(journals, (j) => j.classroomId).map(journalLine),
  };
}
