import { answeredCount, isAnswered } from "../../shared/model/answers";
import { countedFlags } from "../../shared/model/choiceGroups";
import type { AttemptItem, ChoiceGroup, Question, QuestionBody } from "../../shared/model/types";
import type { AttemptRecord, Receipt } from "../../core/service";
import type { DemoAttemptSeed, DemoQuestion } from "./seed";
import { itemsOf } from "./seed";

// The attempt service's records: each attempt with the questions it was dealt, its owner and its
// frozen receipt, the service's own clock and the log of every request it answered.

export interface LogEntry {
  at: string;
  method: string;
  path: string;
  body: unknown;
  status: number;
  code: string | null;
  revisionBefore: number | null;
  revisionAfter: number | null;
}

export interface StoredAttempt {
  record: AttemptRecord;
  questions: Question[];
  membershipId: string;
  receipt: Receipt | null;
}

export interface NewAttempt {
  id?: string;
  purpose: "assignment" | "practice";
  assignmentId?: string | null;
  questions: DemoQuestion[];
  sections?: { sectionId: string; questionIds: string[] }[];
  choiceGroups?: ChoiceGroup[];
  durationMs: number | null;
  membershipId?: string;
}

// What starting a class test needs to know of it, for one student. The assignments area of the
// demo world answers it; without one, the seed's own class tests do.
export interface ClassTestTerms {
  opensAt: string;
  // This student's close time: the class's, moved by any extension they were given.
  closesAt: string;
  cancelled: boolean;
  durationMinutes: number;
  extraMinutes: number;
  // Attempts allowed, retakes granted included.
  attemptLimit: number;
  sections: { sectionId: string; questionIds: string[] }[];
  choiceGroups: ChoiceGroup[];
  questions: DemoQuestion[];
  // A voided attempt no longer uses up one of the allowed attempts.
  counts(attemptId: string): boolean;
}

export type ClassTestSource = (
  schoolId: string,
  assignmentId: string,
  membershipId: string,
) => ClassTestTerms | null;

// Only what a student may see: the keys stay in the service.
export function studentBody(body: QuestionBody): QuestionBody {
  switch (body.type) {
    case "single_choice":
      return { type: body.type, options: body.options };
    case "multi_select":
      return {
        type: body.type,
        options: body.options,
        requiredSelections: body.requiredSelections,
      };
    case "matching_set":
      return { type: body.type, left: body.left, right: body.right };
    case "programming":
      return { type: body.type, language: body.language, starterCode: body.starterCode };
    default:
      return { type: body.type };
  }
}

export function isIndexIn(v: unknown, n: number): v is number {
  return Number.isInteger(v) && (v as number) >= 0 && (v as number) < n;
}

export function clone<T>(v: T): T {
  return structuredClone(v);
}

export class AttemptRecords {
  readonly attempts = new Map<string, StoredAttempt>();
  // Where class tests come from; null reads the seed's own list.
  classTests: ClassTestSource | null = null;
  // Every request, for replaying a seed; a running demo keeps only the latest, or a long test
  // would hold each save's body for as long as the window stays open.
  readonly log: LogEntry[] = [];
  logLimit = Infinity;
  // Sees every save the service receives, before it is checked; for the fault test's oracle.
  onSave: ((attemptId: string, body: unknown) => void) | null = null;
  private skewMs = 0;
  private idCounter = 0;
  private readonly random: () => number;

  constructor(
    readonly seed: DemoAttemptSeed,
    private readonly clientNow: () => number = Date.now,
    random: () => number = Math.random,
  ) {
    this.random = random;
    for (const p of seed.practice) {
      const questions = p.sections.flatMap((s) => s.questionIds).map((id) => this.question(id));
      this.createAttempt({
        id: p.id,
        purpose: "practice",
        questions,
        sections: p.sections,
        durationMs: p.expiresInMinutes === null ? null : p.expiresInMinutes * 60000,
      });
    }
  }

  // The service has its own clock so tests can skew it away from the client's.
  serverNow(): number {
    return this.clientNow() + this.skewMs;
  }
  setClock(ms: number): void {
    this.skewMs = ms - this.clientNow();
  }
  advanceClock(ms: number): void {
    this.skewMs += ms;
  }

  iso(ms: number = this.serverNow()): string {
    return new Date(ms).toISOString();
  }

  question(id: string): DemoQuestion {
    const q = this.seed.questions.find((x) => x.questionId === id);
    if (!q) throw new Error(`demo seed names an unknown question ${id}`);
    return q;
  }

  private newId(): string {
    this.idCounter += 1;
    const hex = Array.from({ length: 24 }, () => Math.floor(this.random() * 16).toString(16)).join(
      "",
    );
    return `att_${hex.slice(0, 18)}${this.idCounter.toString(16).padStart(6, "0")}`;
  }

  createAttempt(shape: NewAttempt): AttemptRecord {
    const sections = shape.sections ?? [
      { sectionId: "A", questionIds: shape.questions.map((q) => q.questionId) },
    ];
    const known = new Map(shape.questions.map((q) => [q.questionId, q]));
    const items: AttemptItem[] = itemsOf(
      { ...this.seed, questions: [...this.seed.questions, ...shape.questions] },
      sections,
    );
    const now = this.serverNow();
    const record: AttemptRecord = {
      id: shape.id ?? this.newId(),
      purpose: shape.purpose,
      assignmentId: shape.assignmentId ?? null,
      mode: "full",
      state: "in_progress",
      startedAt: this.iso(now),
      expiresAt: shape.durationMs === null ? null : this.iso(now + shape.durationMs),
      closedAt: null,
      revision: 0,
      writerEpoch: shape.purpose === "assignment" ? 1 : 0,
      items,
      answers: items.map(() => null),
      choiceGroups: clone(shape.choiceGroups ?? []),
      countMarked: [],
    };
    const questions = items.map((item) => {
      const q = known.get(item.questionId) ?? this.question(item.questionId);
      return { stem: q.stem, marks: q.marks, body: studentBody(q.body) };
    });
    this.attempts.set(record.id, {
      record,
      questions,
      membershipId: shape.membershipId ?? this.seed.membershipId,
      receipt: null,
    });
    return record;
  }

  /** The caller's own attempt in this school; null for anyone else's, as if it did not exist. */
  find(schoolId: string, attemptId: string, membershipId: string): StoredAttempt | null {
    if (schoolId !== this.seed.schoolId) return null;
    const a = this.attempts.get(attemptId);
    return a && a.membershipId === membershipId ? a : null;
  }

  // Attempts close when their time is up at the next request that touches them.
  expireIfDue(a: StoredAttempt): void {
    const r = a.record;
    if (r.state !== "in_progress" || r.expiresAt === null) return;
    if (this.serverNow() >= Date.parse(r.expiresAt)) {
      r.state = "expired";
      r.closedAt = r.expiresAt;
      a.receipt = this.receiptOf(a);
    }
  }

  receiptOf(a: StoredAttempt): Receipt {
    const r = a.record;
    const code = Array.from(
      { length: 6 },
      () => "ABCDEFGHJKLMNPQRSTUVWXYZ23456789"[Math.floor(this.random() * 32)],
    ).join("");
    const flags = countedFlags(
      r.choiceGroups,
      r.items.length,
      (i) => isAnswered(r.answers[i]),
      r.countMarked,
    );
    return {
      attemptId: r.id,
      code: `VX-${code}`,
      state: r.state === "expired" ? "expired" : "submitted",
      answered: answeredCount(r.answers),
      items: r.items.length,
      revision: r.revision,
      closedAt: r.closedAt ?? this.iso(),
      countedItems: r.choiceGroups.length === 0 ? null : flags.flatMap((f, i) => (f ? [i] : [])),
    };
  }

  view(a: StoredAttempt, writerGranted: boolean): unknown {
    return {
      attempt: clone(a.record),
      questions: clone(a.questions),
      serverTime: this.iso(),
      writerGranted,
    };
  }

  // With its keys: the student's copy of a question has none to check an answer against.
  fullBody(a: StoredAttempt, index: number): QuestionBody {
    const item = a.record.items[index];
    const q = this.seed.questions.find((x) => x.questionId === item?.questionId);
    return q?.body ?? a.questions[index]!.body;
  }

  inspect(
    attemptId: string,
  ): { record: AttemptRecord; receipt: Receipt | null; log: LogEntry[] } | null {
    const a = this.attempts.get(attemptId);
    if (!a) return null;
    this.expireIfDue(a);
    return {
      record: clone(a.record),
      receipt: clone(a.receipt),
      log: this.log.filter((l) => l.path.includes(attemptId)),
    };
  }

  record(entry: LogEntry): void {
    this.log.push(entry);
    if (this.log.length > this.logLimit) this.log.splice(0, this.log.length - this.logLimit);
  }

  revisionOf(attemptId: string): number | null {
    return this.attempts.get(attemptId)?.record.revision ?? null;
  }
}
