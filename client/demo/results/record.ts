import type { Id } from "../../core/service/catalogue/records";
import { reviewKeyOf } from "../../shared/model/marking";
import type { ResultCriterion, ResultItem } from "../../shared/model/types";
import type { DemoAttemptService } from "../attempts/service";
import { refusal, type DemoReply } from "../http";
import { feedbackOf, type KeyLookup } from "../practice/grading";

/** A teacher's marks for one item, with the feedback and rubric marks that go with them. */
export interface ItemMark {
  awarded: number;
  feedback: string | null;
  criteria: ResultCriterion[];
}

/** How a student stands in a class test: sat it (with an attempt), absent, or voided. */
export interface MemberResult {
  status: "sat" | "absent" | "void";
  attemptId: Id | null;
  marks: Map<number, ItemMark>;
  correction: { correctedAt: string; reason: string } | null;
}

export interface TestResult {
  assignmentId: Id;
  title: string;
  closesAt: string;
  // Keeps keys and feedback back until the class test's window has closed.
  heldSolutions: boolean;
  source: string;
  released: boolean;
  releasedAt: string | null;
  members: Map<Id, MemberResult>;
}

const num = (v: number | null | undefined) => v ?? 0;

/**
 * Class-test results: for every class test, each student's attempt (or absence) and the marks
 * and release a teacher recorded. What a student reads (`listFor`, `readFor`) is computed from
 * the attempt's answers (auto-checked items) and these records (teacher-marked items).
 *
 * The marking side writes through:
 * - `register(test)`: a class test enters the record (done on first use for the attempt service's
 *   own class tests).
 * - `sat(assignmentId, membershipId, attemptId)`, `absent(...)`, `voided(...)`: how a student stands.
 * - `setItemMarks(assignmentId, membershipId, itemIndex, mark)`: a teacher's marks for one item;
 *   whole numbers from 0 to the item's marks, else a refusal (`MARKS_OUT_OF_RANGE`).
 * - `release(assignmentId)`: results become readable by the students.
 * - `correct(assignmentId, membershipId, reason)`: marks changed after release, with the reason
 *   the student sees.
 * Each answers null on success or the service's refusal.
 */
export class DemoResults {
  readonly tests = new Map<Id, TestResult>();

  constructor(
    private readonly attempts: DemoAttemptService,
    private readonly keys: KeyLookup,
  ) {}

  private iso(): string {
    return new Date(this.attempts.serverNow()).toISOString();
  }

  register(
    test: Omit<TestResult, "members" | "released" | "releasedAt"> & Partial<TestResult>,
  ): TestResult {
    const record: TestResult = {
      released: false,
      releasedAt: null,
      members: new Map(),
      ...test,
    };
    this.tests.set(record.assignmentId, record);
    return record;
  }

  /** The record of a class test; the attempt service's own class tests enter on first use. */
  test(assignmentId: Id): TestResult | null {
    const known = this.tests.get(assignmentId);
    if (known) return known;
    const seeded = this.attempts.seed.assignments.find((a) => a.id === assignmentId);
    if (!seeded) return null;
    return this.register({
      assignmentId,
      title: seeded.title,
      closesAt: seeded.closesAt,
      heldSolutions: false,
      source: "online",
    });
  }

  private member(assignmentId: Id, membershipId: Id): MemberResult | null {
    const test = this.test(assignmentId);
    if (!test) return null;
    this.testsOf(membershipId);
    let m = test.members.get(membershipId);
    if (!m) {
      m = { status: "absent", attemptId: null, marks: new Map(), correction: null };
      test.members.set(membershipId, m);
    }
    return m;
  }

  sat(assignmentId: Id, membershipId: Id, attemptId: Id): DemoReply | null {
    const m = this.member(assignmentId, membershipId);
    if (!m) return refusal(404, "NOT_FOUND");
    Object.assign(m, { status: "sat", attemptId });
    return null;
  }

  absent(assignmentId: Id, membershipId: Id): DemoReply | null {
    const m = this.member(assignmentId, membershipId);
    if (!m) return refusal(404, "NOT_FOUND");
    Object.assign(m, { status: "absent", attemptId: null, marks: new Map() });
    return null;
  }

  voided(assignmentId: Id, membershipId: Id): DemoReply | null {
    const m = this.member(assignmentId, membershipId);
    if (!m) return refusal(404, "NOT_FOUND");
    m.status = "void";
    return null;
  }

  setItemMarks(
    assignmentId: Id,
    membershipId: Id,
    itemIndex: number,
    mark: ItemMark,
  ): DemoReply | null {
    const m = this.member(assignmentId, membershipId);
    const record = m?.attemptId ? this.attempts.inspect(m.attemptId)?.record : undefined;
    const item = record?.items[itemIndex];
    if (!m || !item) return refusal(404, "NOT_FOUND");
    if (!Number.isInteger(mark.awarded)) return refusal(400, "MARKS_NOT_WHOLE");
    if (mark.awarded < 0 || mark.awarded > item.marks) return refusal(400, "MARKS_OUT_OF_RANGE");
    m.marks.set(itemIndex, structuredClone(mark));
    return null;
  }

  release(assignmentId: Id): DemoReply | null {
    const test = this.test(assignmentId);
    if (!test) return refusal(404, "NOT_FOUND");
    test.released = true;
    test.releasedAt ??= this.iso();
    return null;
  }

  correct(assignmentId: Id, membershipId: Id, reason: string): DemoReply | null {
    const m = this.member(assignmentId, membershipId);
    if (!m) return refusal(404, "NOT_FOUND");
    m.correction = { correctedAt: this.iso(), reason };
    return null;
  }

  // ---- what a student reads

  /** The class tests a student sat or missed, plus any the attempt service holds a closed attempt of. */
  private testsOf(membershipId: Id): TestResult[] {
    // A class test the student closed an attempt of counts as sat, with the latest attempt.
    const latest = new Map<Id, { id: Id; closedAt: number }>();
    for (const [id, stored] of this.attempts.attempts) {
      if (stored.membershipId !== membershipId || stored.record.purpose !== "assignment") continue;
      const record = this.attempts.inspect(id)?.record;
      if (!record?.assignmentId || record.state === "in_progress") continue;
      const closedAt = Date.parse(record.closedAt ?? "");
      const seen = latest.get(record.assignmentId);
      if (!seen || closedAt > seen.closedAt) latest.set(record.assignmentId, { id, closedAt });
    }
    for (const [assignmentId, attempt] of latest) {
      const test = this.test(assignmentId);
      if (test && !test.members.has(membershipId)) {
        test.members.set(membershipId, {
          status: "sat",
          attemptId: attempt.id,
          marks: new Map(),
          correction: null,
        });
      }
    }
    return [...this.tests.values()].filter((t) => t.members.has(membershipId));
  }

  private items(test: TestResult, member: MemberResult): ResultItem[] | null {
    if (member.status !== "sat" || member.attemptId === null) return null;
    const stored = this.attempts.attempts.get(member.attemptId);
    const record = this.attempts.inspect(member.attemptId)?.record;
    if (!stored || !record) return null;
    const withheld = test.heldSolutions && this.attempts.serverNow() < Date.parse(test.closesAt);
    const feedback = feedbackOf(record, this.keys);
    return record.items.map((item, i) => {
      const teacher = member.marks.get(i);
      const f = feedback[i]!;
      const key = this.keys(item);
      return {
        awarded: teacher ? teacher.awarded : num(f.awarded),
        max: item.marks,
        counted: f.counted,
        withheld,
        review: withheld
          ? null
          : {
              question: structuredClone(stored.questions[i]!),
              answer: structuredClone(record.answers[i] ?? null),
              key: key ? reviewKeyOf(key.body, key.explanation) : null,
            },
        feedback: teacher?.feedback ?? null,
        criteria: structuredClone(teacher?.criteria ?? []),
      };
    });
  }

  private totals(items: ResultItem[] | null): { awarded: number | null; max: number | null } {
    if (items === null) return { awarded: null, max: null };
    const counted = items.filter((i) => i.counted);
    return {
      awarded: counted.reduce((s, i) => s + i.awarded, 0),
      max: counted.reduce((s, i) => s + i.max, 0),
    };
  }

  listFor(membershipId: Id) {
    return this.testsOf(membershipId)
      .sort((a, b) => Date.parse(b.closesAt) - Date.parse(a.closesAt))
      .map((test) => {
        const member = test.members.get(membershipId)!;
        const totals = test.released
          ? this.totals(this.items(test, member))
          : { awarded: null, max: null };
        return {
          assignmentId: test.assignmentId,
          title: test.title,
          closesAt: test.closesAt,
          released: test.released,
          source: test.source,
          ...totals,
        };
      });
  }

  readFor(membershipId: Id, assignmentId: Id): DemoReply {
    const test = this.testsOf(membershipId).find((t) => t.assignmentId === assignmentId);
    if (!test) return refusal(404, "NOT_FOUND");
    if (!test.released) return refusal(409, "RESULTS_NOT_RELEASED");
    const member = test.members.get(membershipId)!;
    const items = this.items(test, member);
    return {
      status: 200,
      body: {
        assignmentId,
        released: true,
        source: test.source,
        ...this.totals(items),
        items: items ?? [],
        correction: member.correction,
      },
    };
  }
}
