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

/** What a teacher recorded for one student in one class test. */
export interface ResultRow {
  marks: Map<number, ItemMark>;
  // The attempt these marks belong to: marks of an attempt a retake replaced are not carried
  // over to the new one.
  markedAttemptId: Id | null;
  // Marks entered from a paper copy instead of an attempt.
  offline: { awarded: number; max: number } | null;
  released: boolean;
  releasedAt: string | null;
  correction: { correctedAt: string; reason: string } | null;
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
 * Class-test results: for every class test, each student's standing and the marks and release a
 * teacher recorded. What a student reads (`listFor`, `readFor`) is computed from the attempt's
 * answers (auto-checked items) and these rows (teacher-marked items, release, corrections).
 *
 * The marking side writes through these calls; each answers null on success or the refusal:
 * - `setItemMarks(assignmentId, membershipId, itemIndex, mark)`: a teacher's marks for one item
 *   of the student's attempt, a whole number from 0 to the item's marks.
 * - `setOffline(assignmentId, membershipId, awarded, max)`: marks entered from paper.
 * - `release(assignmentId, membershipIds)`: those students see their result from now on.
 * - `correct(assignmentId, membershipId, reason)`: marks changed after release, with the reason
 *   the student sees.
 * - `startMarking(assignmentId, membershipId, attemptId)`: marking turns to this attempt; marks
 *   recorded for another one are dropped.
 * `standingOf`, `readyToRelease` and `marksFor` tell the marking side where a student stands.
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

  row(assignmentId: Id, membershipId: Id): ResultRow {
    let byMember = this.rows.get(assignmentId);
    if (!byMember) this.rows.set(assignmentId, (byMember = new Map()));
    let row = byMember.get(membershipId);
    if (!row) {
      row = {
        marks: new Map(),
        markedAttemptId: null,
        offline: null,
        released: false,
        releasedAt: null,
        correction: null,
      };
      byMember.set(membershipId, row);
    }
    return row;
  }

  private storedRow(assignmentId: Id, membershipId: Id): ResultRow | undefined {
    return this.rows.get(assignmentId)?.get(membershipId);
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
    if (this.storedRow(assignmentId, membershipId)?.offline)
      return { standing: "offline", attempt: null };
    const closed = this.closedAttempts(assignmentId, membershipId);
    const counting = closed.find((a) => !info.voided(a.id));
    if (counting) return { standing: "sat", attempt: counting };
    if (closed.length > 0) return { standing: "void", attempt: null };
    if (this.attempts.serverNow() >= Date.parse(info.closesAt))
      return { standing: "absent", attempt: null };
    return null;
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
    const s = this.standingOf(assignmentId, membershipId);
    const item = s?.attempt?.items[itemIndex];
    if (!item) return refusal(404, "NOT_FOUND");
    const refused = markRefusal(mark.awarded, item.marks);
    if (refused) return refused;
    const row = this.row(assignmentId, membershipId);
    row.marks.set(itemIndex, structuredClone(mark));
    row.markedAttemptId = s!.attempt!.id;
    return null;
  }

  startMarking(assignmentId: Id, membershipId: Id, attemptId: Id): void {
    const row = this.storedRow(assignmentId, membershipId);
    if (!row || row.markedAttemptId === attemptId) return;
    row.marks.clear();
    row.markedAttemptId = attemptId;
  }

  /** The marks a teacher recorded for this attempt; none once a later attempt replaced it. */
  marksFor(assignmentId: Id, membershipId: Id, attemptId: Id): ReadonlyMap<number, ItemMark> {
    const row = this.storedRow(assignmentId, membershipId);
    return row?.markedAttemptId === attemptId ? row.marks : new Map();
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
      const row = this.row(assignmentId, m);
      row.released = true;
      row.releasedAt ??= at;
    }
    return null;
  }

  correct(assignmentId: Id, membershipId: Id, reason: string): DemoReply | null {
    if (!this.info(assignmentId, membershipId)) return refusal(404, "NOT_FOUND");
    this.row(assignmentId, membershipId).correction = { correctedAt: this.iso(), reason };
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
    const s = this.standingOf(assignmentId, membershipId);
    if (!info || !s) return null;
    const row = this.storedRow(assignmentId, membershipId);
    // A retake given after marking shows none of the marks the replaced attempt received.
    const items = s.attempt
      ? this.items(info, s.attempt, this.marksFor(assignmentId, membershipId, s.attempt.id))
      : [];
    const totals =
      s.standing === "offline"
        ? { awarded: row!.offline!.awarded, max: row!.offline!.max }
        : s.standing === "sat"
          ? this.totals(items)
          : { awarded: null, max: null };
    return { info, row, items, totals };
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
        const released = r.row?.released === true;
        return [
          {
            assignmentId,
            title: r.info.title,
            closesAt: r.info.closesAt,
            released,
            source: r.info.source,
            ...(released ? r.totals : { awarded: null, max: null }),
          },
        ];
      })
      .sort((a, b) => Date.parse(b.closesAt) - Date.parse(a.closesAt));
  }

  readFor(membershipId: Id, assignmentId: Id): DemoReply {
    const r = this.result(assignmentId, membershipId);
    if (!r) return refusal(404, "NOT_FOUND");
    if (r.row?.released !== true) return refusal(409, "RESULTS_NOT_RELEASED");
    return {
      status: 200,
      body: {
        assignmentId,
        released: true,
        source: r.info.source,
        ...r.totals,
        items: r.items,
        correction: r.row.correction,
      },
    };
  }
}
