import type { Id } from "../../core/service/catalogue/records";
import type {
  ChapterCell,
  ClassHeatmap,
  HeatCell,
  OutcomeCell,
  ReteachSet,
} from "../../core/service/catalogue/teacherResults";

// Fewer students than this make a cell "few students", and keep a question off the alerts.
export const LOW_SAMPLE = 5;
// A question is flagged when its class share is below this.
export const ALERT_BELOW = 40;
// The line under which chapters, outcomes and questions are worth teaching again. The demo's
// classes are small, so two students with marks are enough to call a topic weak.
export const RETEACH_RULE = { belowPercent: 50, minStudents: 2 } as const;

/** One question of a test's paper, as the reports see it. */
export interface PaperItem {
  chapterKey: string;
  outcomeKeys: readonly string[];
  questionId: Id;
}

/** A counted answer of one student: scored (auto-checked or teacher-marked) or still pending. */
export interface CountedItem {
  index: number;
  scored: boolean;
  awarded: number;
  max: number;
}

export interface MarkedTest {
  assignmentId: Id;
  title: string;
  closesAt: string;
  released: boolean;
  paper: readonly PaperItem[];
  students: readonly { membershipId: Id; items: readonly CountedItem[] }[];
}

interface Tally {
  students: Set<Id>;
  awarded: number;
  scoredMax: number;
  pendingMax: number;
}

const tally = (): Tally => ({ students: new Set(), awarded: 0, scoredMax: 0, pendingMax: 0 });

function add(into: Tally, membershipId: Id, item: CountedItem) {
  if (item.scored) {
    into.students.add(membershipId);
    into.awarded += item.awarded;
    into.scoredMax += item.max;
  } else {
    into.pendingMax += item.max;
  }
}

function merge(into: Tally, from: Tally) {
  from.students.forEach((s) => into.students.add(s));
  into.awarded += from.awarded;
  into.scoredMax += from.scoredMax;
  into.pendingMax += from.pendingMax;
}

const round2 = (n: number) => Math.round(n * 100) / 100;

function percentOf(t: Tally): number | null {
  return t.scoredMax > 0 ? round2((t.awarded / t.scoredMax) * 100) : null;
}

function cellOf(t: Tally): HeatCell {
  return {
    students: t.students.size,
    awarded: round2(t.awarded),
    scoredMax: t.scoredMax,
    pendingMax: t.pendingMax,
    percent: percentOf(t),
    state:
      t.scoredMax === 0
        ? t.pendingMax === 0
          ? "empty"
          : "pending"
        : t.pendingMax === 0
          ? "scored"
          : "partial",
    lowSample: t.students.size < LOW_SAMPLE,
  };
}

const byKey = (a: string, b: string) => a.localeCompare(b, "en", { numeric: true });

function tallies(keys: Iterable<string>): Map<string, Tally> {
  return new Map([...new Set(keys)].sort(byKey).map((k) => [k, tally()]));
}

interface TestTallies {
  chapters: Map<string, Tally>;
  outcomes: Map<string, Tally>;
  items: Map<number, Tally>;
}

// A class's reports cover its own syllabus: a question from another level's chapters (a sample
// test mixes some in) is left out of every table rather than adding that level's columns.
function tallyTest(test: MarkedTest, syllabus: ReadonlySet<string> | null): TestTallies {
  const ours = (p: PaperItem) => syllabus === null || syllabus.has(p.chapterKey);
  const paper = test.paper.filter(ours);
  const chapters = tallies(paper.map((p) => p.chapterKey));
  const outcomes = tallies(paper.flatMap((p) => p.outcomeKeys));
  const items = new Map<number, Tally>();
  for (const student of test.students) {
    for (const item of student.items) {
      const info = test.paper[item.index];
      if (!info || !ours(info)) continue;
      add(chapters.get(info.chapterKey)!, student.membershipId, item);
      info.outcomeKeys.forEach((k) => add(outcomes.get(k)!, student.membershipId, item));
      if (!items.has(item.index)) items.set(item.index, tally());
      add(items.get(item.index)!, student.membershipId, item);
    }
  }
  return { chapters, outcomes, items };
}

const chapterCells = (m: Map<string, Tally>): ChapterCell[] =>
  [...m].map(([chapterKey, t]) => ({ chapterKey, ...cellOf(t) }));
const outcomeCells = (m: Map<string, Tally>): OutcomeCell[] =>
  [...m].map(([outcomeKey, t]) => ({ outcomeKey, ...cellOf(t) }));

function overall(list: Map<string, Tally>[]): Map<string, Tally> {
  const all = tallies(list.flatMap((m) => [...m.keys()]));
  list.forEach((m) => m.forEach((t, k) => merge(all.get(k)!, t)));
  return all;
}

const below = (t: Tally, percent: number, students: number) => {
  const p = percentOf(t);
  return p !== null && p < percent && t.students.size >= students;
};

/** The class's share of marks per chapter and outcome, test by test and over all tests. */
export function heatmapOf(
  classroomId: Id,
  asOf: string,
  tests: readonly MarkedTest[],
  syllabus: ReadonlySet<string> | null = null,
): ClassHeatmap {
  const counted = tests.map((test) => tallyTest(test, syllabus));
  return {
    classroomId,
    asOf,
    tests: tests.map((test, i) => {
      const t = counted[i]!;
      return {
        assignmentId: test.assignmentId,
        title: test.title,
        closesAt: test.closesAt,
        released: test.released,
        included: test.students.filter((s) => s.items.some((item) => item.scored)).length,
        chapters: chapterCells(t.chapters),
        outcomes: outcomeCells(t.outcomes),
        itemAlerts: [...t.items]
          .filter(([, tally]) => below(tally, ALERT_BELOW, LOW_SAMPLE))
          .sort(([a], [b]) => a - b)
          .map(([itemIndex, tally]) => {
            const info = test.paper[itemIndex]!;
            return {
              itemIndex,
              chapterKey: info.chapterKey,
              students: tally.students.size,
              awarded: round2(tally.awarded),
              scoredMax: tally.scoredMax,
              percent: percentOf(tally),
              outcomeKeys: [...info.outcomeKeys],
              questionIds: [info.questionId],
            };
          }),
      };
    }),
    overall: chapterCells(overall(counted.map((t) => t.chapters))),
    overallOutcomes: outcomeCells(overall(counted.map((t) => t.outcomes))),
  };
}

/** What fell below the line, over all tests or in one (`assignmentId`). */
export function reteachOf(
  classroomId: Id,
  asOf: string,
  tests: readonly MarkedTest[],
  assignmentId: Id | null,
  syllabus: ReadonlySet<string> | null = null,
): ReteachSet {
  const chosen =
    assignmentId === null ? tests : tests.filter((t) => t.assignmentId === assignmentId);
  const counted = chosen.map((test) => tallyTest(test, syllabus));
  const { belowPercent, minStudents } = RETEACH_RULE;
  const weak = (m: Map<string, Tally>) =>
    [...m].filter(([, t]) => below(t, belowPercent, minStudents)).map(([k]) => k);
  const questionIds = chosen.flatMap((test, i) =>
    [...counted[i]!.items]
      .filter(([, t]) => below(t, belowPercent, minStudents))
      .sort(([a], [b]) => a - b)
      .map(([index]) => test.paper[index]!.questionId),
  );
  return {
    classroomId,
    assignmentId,
    rule: { belowPercent, minStudents },
    chapterKeys: weak(overall(counted.map((t) => t.chapters))),
    outcomeKeys: weak(overall(counted.map((t) => t.outcomes))),
    questionIds: [...new Set(questionIds)],
    asOf,
  };
}
