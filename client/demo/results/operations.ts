import type { Id } from "../../core/service/catalogue/records";
import { reviewKeyOf } from "../../shared/model/marking";
import type { ResultCriterion, ResultItem } from "../../shared/model/types";
import type { DemoAttemptService } from "../attempts/service";
import { refusal, type DemoReply } from "../http";
import { feedbackOf, type KeyLookup } from "../practice/grading";
import type { AttemptRecord } from "../../core/service";

/** A teacher's marks for one item, with the feedback and rubric marks that go with them. */
export interface ItemMark {
  awarded: number;
  feedback: string | null;
  criteria: ResultCriterion[];
}

/**
 * What a teacher recorded for one sitting of a class test: one attempt, or, under `NO_ATTEMPT`,
 * a sitting without one (marks from paper, an absence, every attempt void). Each sitting has its
 * own marks and release, so a retake is marked and released on its own and voiding one attempt
 * leaves every other as it was.
 */
export interface Sitting {
  marks: Map<number, ItemMark>;
  released: boolean;
  releasedAt: string | null;
  correction: { correctedAt: string; reason: string } | null;
}

export const NO_ATTEMPT = "";

/** What a teacher recorded for one student in one class test. */
export interface ResultRow {
  // Marks entered from a paper copy instead of an attempt.
  offline: { awarded: number; max: number } | null;
  sittings: Map<Id, Sitting>;
}

/** A class test as results need it, for one student. */
export interface ClassTestInfo {
  title: string;
  // This student's close time (their extension included).
  closesAt: string;
  // Keys and feedback stay back until the class test has closed.
  heldSolutions: boolean;
  source: string;
  voided(attemptId: Id): boolean;
}

export interface ClassTests {
  info(assignmentId: Id, membershipId: Id): ClassTestInfo | null;
  /** The class tests given to a student, published or cancelled, in any order. */
  givenTo(membershipId: Id): Id[];
}

export type Standing = "sat" | "absent" | "void" | "offline";

const num = (v: number | null | undefined) => v ?? 0;

/** The one rule for a mark: a whole number from 0 to the most it may be; null when it holds. */
export function markRefusal(awarded: number, max: number): DemoReply | null {
  if (!Number.isInteger(awarded)) return refusal(400, "MARKS_NOT_WHOLE");
  if (awarded < 0 || awarded > max) return refusal(400, "MARKS_OUT_OF_RANGE");
  return null;
}

/**
 * Class-test results: for every class test, each student's standing and, per sitting, the marks
 * and release a teacher recorded. What a student reads (`listFor`, `readFor`) is computed from the
 * attempt's answers (auto-checked items) and that attempt's sitting (teacher-marked items,
 * release, corrections): the current sitting once released, else the latest released attempt
 * that still counts, so a retake shows nothing until it is released itself.
 *
 * The marking side writes through these calls; each answers null on success or the refusal:
 * - `setItemMarks(assignmentId, membershipId, itemIndex, mark)`: a teacher's marks for one item
 *   of the student's current attempt, a whole number from 0 to the item's marks.
 * - `setOffline(assignmentId, membershipId, awarded, max)`: marks entered from paper.
 * - `release(assignmentId, membershipIds)`: those students see their current sitting from now on.
 * - `correct(assignmentId, membershipId, reason)`: marks changed after release, with the reason
 *   the student sees.
 * `standingOf`, `current`, `readyToRelease`, `marksFor` and `hasReleased` tell the marking side
 * where a student stands.
 */
export class DemoResults {
  readonly rows = new Map<Id, Map<Id, ResultRow>>();
  // Class tests of earlier in the year, kept only here: their papers and ledgers are gone.
  readonly earlier = new Map<Id, ClassTestInfo & { membershipIds: Id[] }>();

  constructor(
    private readonly attempts: DemoAttemptService,
    private readonly keys: KeyLookup,
    private readonly classTests: ClassTests,
  ) {}

  private iso(): string {
    return new Date(this.attempts.serverNow()).toISOString();
  }

  info(assignmentId: Id, membershipId: Id): ClassTestInfo | null {
    const earlier = this.earlier.get(assignmentId);
    if (earlier) return earlier.membershipIds.includes(membershipId) ? earlier : null;
    return this.classTests.info(assignmentId, membershipId);
  }

  private row(assignmentId: Id, membershipId: Id): ResultRow {
    let byMember = this.rows.get(assignmentId);
    if (!byMember) this.rows.set(assignmentId, (byMember = new Map()));
    let row = byMember.get(membershipId);
    if (!row) byMember.set(membershipId, (row = { offline: null, sittings: new Map() }));
    return row;
  }

  private sitting(assignmentId: Id, membershipId: Id, key: Id): Sitting {
    const sittings = this.row(assignmentId, membershipId).sittings;
    let sitting = sittings.get(key);
    if (!sitting) {
      sitting = { marks: new Map(), released: false, releasedAt: null, correction: null };
      sittings.set(key, sitting);
    }
    return sitting;
  }

  private stored(assignmentId: Id, membershipId: Id, key: Id): Sitting | undefined {
    return this.rows.get(assignmentId)?.get(membershipId)?.sittings.get(key);
  }

  /** Every sitting recorded for a class test, of every student. */
  sittingsOf(assignmentId: Id): Sitting[] {
    return [...(this.rows.get(assignmentId)?.values() ?? [])].flatMap((r) => [
      ...r.sittings.values(),
    ]);
  }

  /** The student's closed attempts of a class test, latest first. */
  private closedAttempts(assignmentId: Id, membershipId: Id): AttemptRecord[] {
    const found: AttemptRecord[] = [];
    for (const [id, stored] of this.attempts.attempts) {
      if (stored.membershipId !== membershipId || stored.record.assignmentId !== assignmentId)
        continue;
      const record = this.attempts.inspect(id)?.record;
      if (record && record.purpose === "assignment" && record.state !== "in_progress")
        found.push(record);
    }
    return found.sort((a, b) => Date.parse(b.closedAt ?? "") - Date.parse(a.closedAt ?? ""));
  }

  /** Where a student stands, with the attempt that counts; null while there is nothing yet. */
  standingOf(
    assignmentId: Id,
    membershipId: Id,
  ): { standing: Standing; attempt: AttemptRecord | null } | null {
    const info = this.info(assignmentId, membershipId);
    if (!info) return null;
    if (this.rows.get(assignmentId)?.get(membershipId)?.offline)
      return { standing: "offline", attempt: null };
    const closed = this.closedAttempts(assignmentId, membershipId);
    const counting = closed.find((a) => !info.voided(a.id));
    if (counting) return { standing: "sat", attempt: counting };
    if (closed.length > 0) return { standing: "void", attempt: null };
    if (this.attempts.serverNow() >= Date.parse(info.closesAt))
      return { standing: "absent", attempt: null };
    return null;
  }

  /** The standing with the sitting it is marked and released in (none recorded yet: null). */
  current(assignmentId: Id, membershipId: Id) {
    const s = this.standingOf(assignmentId, membershipId);
    if (!s) return null;
    const sitting = this.stored(assignmentId, membershipId, s.attempt?.id ?? NO_ATTEMPT) ?? null;
    return { ...s, sitting };
  }

  /**
   * What the student is shown: the current sitting once released; before that the latest
   * released attempt that still counts; else the current sitting, unreleased.
   */
  private shown(assignmentId: Id, membershipId: Id) {
    const info = this.info(assignmentId, membershipId);
    const now = this.current(assignmentId, membershipId);
    if (!info || !now) return null;
    if (now.sitting?.released) return now;
    for (const attempt of this.closedAttempts(assignmentId, membershipId)) {
      if (info.voided(attempt.id)) continue;
      const sitting = this.stored(assignmentId, membershipId, attempt.id);
      if (sitting?.released) return { standing: "sat" as const, attempt, sitting };
    }
    return now;
  }

  /** Whether the student sees a released result of this class test. */
  hasReleased(assignmentId: Id, membershipId: Id): boolean {
    return this.shown(assignmentId, membershipId)?.sitting?.released === true;
  }

  /** Ready for release: every counted item a person must mark has marks, or nothing to mark. */
  readyToRelease(assignmentId: Id, membershipId: Id): boolean {
    const s = this.standingOf(assignmentId, membershipId);
    if (!s) return false;
    if (s.standing !== "sat" || !s.attempt) return true;
    const marks = this.marksFor(assignmentId, membershipId, s.attempt.id);
    return feedbackOf(s.attempt, this.keys).every(
      (f, i) => !f.counted || f.correct !== null || marks.has(i),
    );
  }

  setItemMarks(
    assignmentId: Id,
    membershipId: Id,
    itemIndex: number,
    mark: ItemMark,
  ): DemoReply | null {
    const attempt = this.standingOf(assignmentId, membershipId)?.attempt;
    const item = attempt?.items[itemIndex];
    if (!attempt || !item) return refusal(404, "NOT_FOUND");
    const refused = markRefusal(mark.awarded, item.marks);
    if (refused) return refused;
    this.sitting(assignmentId, membershipId, attempt.id).marks.set(
      itemIndex,
      structuredClone(mark),
    );
    return null;
  }

  /** The marks a teacher recorded for this attempt, whichever attempt counts now. */
  marksFor(assignmentId: Id, membershipId: Id, attemptId: Id): ReadonlyMap<number, ItemMark> {
    return this.stored(assignmentId, membershipId, attemptId)?.marks ?? new Map();
  }

  setOffline(assignmentId: Id, membershipId: Id, awarded: number, max: number): DemoReply | null {
    if (!this.info(assignmentId, membershipId)) return refusal(404, "NOT_FOUND");
    if (this.closedAttempts(assignmentId, membershipId).length > 0)
      return refusal(409, "ONLINE_ATTEMPT_EXISTS");
    if (!Number.isInteger(max)) return refusal(400, "MARKS_NOT_WHOLE");
    const refused = markRefusal(awarded, max);
    if (refused) return refused;
    this.row(assignmentId, membershipId).offline = { awarded, max };
    return null;
  }

  release(assignmentId: Id, membershipIds: readonly Id[]): DemoReply | null {
    if (membershipIds.some((m) => !this.info(assignmentId, m))) return refusal(404, "NOT_FOUND");
    const at = this.iso();
    for (const m of membershipIds) {
      const key = this.standingOf(assignmentId, m)?.attempt?.id ?? NO_ATTEMPT;
      const sitting = this.sitting(assignmentId, m, key);
      sitting.released = true;
      sitting.releasedAt ??= at;
    }
    return null;
  }

  correct(assignmentId: Id, membershipId: Id, reason: string): DemoReply | null {
    if (!this.info(assignmentId, membershipId)) return refusal(404, "NOT_FOUND");
    const shown = this.shown(assignmentId, membershipId);
    const key = shown?.attempt?.id ?? NO_ATTEMPT;
    this.sitting(assignmentId, membershipId, key).correction = { correctedAt: this.iso(), reason };
    return null;
  }

  // ---- what a student reads

  private items(
    info: ClassTestInfo,
    attempt: AttemptRecord,
    marks: ReadonlyMap<number, ItemMark>,
  ): ResultItem[] {
    const stored = this.attempts.attempts.get(attempt.id)!;
    const withheld = info.heldSolutions && this.attempts.serverNow() < Date.parse(info.closesAt);
    const feedback = feedbackOf(attempt, this.keys);
    return attempt.items.map((item, i) => {
      const teacher = marks.get(i);
      const key = this.keys(item);
      return {
        awarded: teacher ? teacher.awarded : num(feedback[i]!.awarded),
        max: item.marks,
        counted: feedback[i]!.counted,
        withheld,
        review: withheld
          ? null
          : {
              question: structuredClone(stored.questions[i]!),
              answer: structuredClone(attempt.answers[i] ?? null),
              key: key ? reviewKeyOf(key.body, key.explanation) : null,
            },
        feedback: teacher?.feedback ?? null,
        criteria: structuredClone(teacher?.criteria ?? []),
      };
    });
  }

  private totals(items: readonly ResultItem[]): { awarded: number; max: number } {
    const counted = items.filter((i) => i.counted);
    return {
      awarded: counted.reduce((s, i) => s + i.awarded, 0),
      max: counted.reduce((s, i) => s + i.max, 0),
    };
  }

  private result(assignmentId: Id, membershipId: Id) {
    const info = this.info(assignmentId, membershipId);
    const s = this.shown(assignmentId, membershipId);
    if (!info || !s) return null;
    const offline = this.rows.get(assignmentId)?.get(membershipId)?.offline ?? null;
    const items = s.attempt ? this.items(info, s.attempt, s.sitting?.marks ?? new Map()) : [];
    const totals =
      s.standing === "offline" && offline
        ? { awarded: offline.awarded, max: offline.max }
        : s.standing === "sat"
          ? this.totals(items)
          : { awarded: null, max: null };
    // Nothing to mark: no attempt counts and none can be made any more.
    const missed =
      (s.standing === "absent" || s.standing === "void") &&
      this.attempts.serverNow() >= Date.parse(info.closesAt);
    return {
      info,
      released: s.sitting?.released === true,
      sitting: s.sitting,
      items,
      totals,
      missed,
    };
  }

  listFor(membershipId: Id) {
    const ids = [
      ...[...this.earlier.keys()].filter((id) => this.info(id, membershipId)),
      ...this.classTests.givenTo(membershipId),
    ];
    return [...new Set(ids)]
      .flatMap((assignmentId) => {
        const r = this.result(assignmentId, membershipId);
        if (!r) return [];
        return [
          {
            assignmentId,
            title: r.info.title,
            closesAt: r.info.closesAt,
            released: r.released,
            source: r.info.source,
            ...(r.released ? r.totals : { awarded: null, max: null }),
            missed: r.missed,
          },
        ];
      })
      .sort((a, b) => Date.parse(b.closesAt) - Date.parse(a.closesAt));
  }

  readFor(membershipId: Id, assignmentId: Id): DemoReply {
    const r = this.result(assignmentId, membershipId);
    if (!r) return refusal(404, "NOT_FOUND");
    if (!r.released) return refusal(409, "RESULTS_NOT_RELEASED");
    return {
      status: 200,
      body: {
        assignmentId,
        released: true,
        source: r.info.source,
        ...r.totals,
        items: r.items,
        correction: r.sitting?.correction ?? null,
      },
    };
  }
}
