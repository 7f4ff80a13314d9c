import { answeredCount, isAnswered, isValidAnswer, readAnswer } from "../../shared/model/answers";
import { checkMarkedSet, countedFlags } from "../../shared/model/choiceGroups";
import type {
  Answer,
  AttemptItem,
  ChoiceGroup,
  Question,
  QuestionBody,
} from "../../shared/model/types";
import { maxTextLength } from "../../shared/model/types";
import type { DemoAttemptSeed, DemoQuestion } from "./seed";
import { itemsOf } from "./seed";
import type { AttemptRecord, Receipt } from "../../core/service";
import { refusal, type DemoReply } from "../http";

export { refusal, type DemoReply };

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

interface StoredAttempt {
  record: AttemptRecord;
  questions: Question[];
  membershipId: string;
  receipt: Receipt | null;
}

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

function isIndexIn(v: unknown, n: number): v is number {
  return Number.isInteger(v) && (v as number) >= 0 && (v as number) < n;
}

function clone<T>(v: T): T {
  return structuredClone(v);
}

export type ItemChange =
  | { kind: "remove"; index: number }
  | { kind: "move"; from: number; to: number }
  | { kind: "newVersion"; index: number };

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

export class DemoAttemptService {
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

  private iso(ms: number = this.serverNow()): string {
    return new Date(ms).toISOString();
  }

  private question(id: string): DemoQuestion {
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

  private find(schoolId: string, attemptId: string, membershipId: string): StoredAttempt | null {
    if (schoolId !== this.seed.schoolId) return null;
    const a = this.attempts.get(attemptId);
    return a && a.membershipId === membershipId ? a : null;
  }

  private expireIfDue(a: StoredAttempt): void {
    const r = a.record;
    if (r.state !== "in_progress" || r.expiresAt === null) return;
    if (this.serverNow() >= Date.parse(r.expiresAt)) {
      r.state = "expired";
      r.closedAt = r.expiresAt;
      a.receipt = this.receiptOf(a);
    }
  }

  private receiptOf(a: StoredAttempt): Receipt {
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

  private view(a: StoredAttempt, writerGranted: boolean): unknown {
    return {
      attempt: clone(a.record),
      questions: clone(a.questions),
      serverTime: this.iso(),
      writerGranted,
    };
  }

  private closedCode(a: StoredAttempt): DemoReply {
    return refusal(409, a.record.state === "expired" ? "DEADLINE_PASSED" : "ATTEMPT_CLOSED");
  }

  get(schoolId: string, attemptId: string, membershipId: string): DemoReply {
    const a = this.find(schoolId, attemptId, membershipId);
    if (!a) return refusal(404, "NOT_FOUND");
    this.expireIfDue(a);
    return { status: 200, body: this.view(a, false) };
  }

  save(schoolId: string, attemptId: string, membershipId: string, body: unknown): DemoReply {
    this.onSave?.(attemptId, body);
    const a = this.find(schoolId, attemptId, membershipId);
    if (!a) return refusal(404, "NOT_FOUND");
    this.expireIfDue(a);
    const r = a.record;
    if (r.state !== "in_progress") return this.closedCode(a);
    const req = (typeof body === "object" && body !== null ? body : {}) as Record<string, unknown>;
    const n = r.items.length;
    if (!Number.isInteger(req.expectedRevision) || (req.expectedRevision as number) < 0) {
      return refusal(400, "VALIDATION_FAILED", ["expectedRevision"]);
    }
    if (r.purpose === "assignment" && !Number.isInteger(req.writerEpoch)) {
      return refusal(400, "VALIDATION_FAILED", ["writerEpoch"]);
    }
    const responses = req.responses;
    if (!Array.isArray(responses)) return refusal(400, "VALIDATION_FAILED", ["responses"]);
    const seen = new Set<number>();
    const parsed: { itemIndex: number; answer: Answer | undefined }[] = [];
    for (const entry of responses as unknown[]) {
      const e = (entry ?? {}) as Record<string, unknown>;
      if (!isIndexIn(e.itemIndex, n) || seen.has(e.itemIndex))
        return refusal(400, "VALIDATION_FAILED", ["responses"]);
      seen.add(e.itemIndex);
      parsed.push({
        itemIndex: e.itemIndex,
        answer: readAnswer(e.answer === undefined ? null : e.answer),
      });
    }
    let selections: { itemIndex: number; counted: boolean }[] = [];
    if (req.selections !== undefined) {
      if (!Array.isArray(req.selections)) return refusal(400, "VALIDATION_FAILED", ["selections"]);
      for (const s of req.selections as unknown[]) {
        const e = (s ?? {}) as Record<string, unknown>;
        if (!isIndexIn(e.itemIndex, n) || typeof e.counted !== "boolean") {
          return refusal(400, "VALIDATION_FAILED", ["selections"]);
        }
      }
      selections = req.selections as typeof selections;
    }
    if (r.purpose === "assignment" && req.writerEpoch !== r.writerEpoch)
      return refusal(409, "WRITER_SUPERSEDED");
    if (req.expectedRevision !== r.revision) return refusal(409, "REVISION_CONFLICT");
    for (const p of parsed) {
      const body = this.fullBody(a, p.itemIndex);
      const a1 = p.answer;
      const fits =
        a1 !== undefined &&
        (a1 === null || body.type === r.items[p.itemIndex]?.responseType) &&
        isValidAnswer(body, a1) &&
        !(a1?.kind === "text" && a1.text.length > maxTextLength);
      if (!fits) return refusal(422, "ANSWER_INVALID", ["responses"]);
    }
    const marked = new Set(r.countMarked);
    for (const s of selections) {
      if (!r.choiceGroups.some((g) => g.itemIndexes.includes(s.itemIndex)))
        return refusal(422, "COUNTED_SELECTION_INVALID");
      if (s.counted) marked.add(s.itemIndex);
      else marked.delete(s.itemIndex);
    }
    if (checkMarkedSet(r.choiceGroups, marked) !== null)
      return refusal(422, "COUNTED_SELECTION_INVALID");
    for (const p of parsed) r.answers[p.itemIndex] = p.answer ?? null;
    r.countMarked = [...marked].sort((x, y) => x - y);
    r.revision += 1;
    return { status: 200, body: { revision: r.revision, acceptedAt: this.iso() } };
  }

  private fullBody(a: StoredAttempt, index: number): QuestionBody {
    const item = a.record.items[index];
    const q = this.seed.questions.find((x) => x.questionId === item?.questionId);
    return q?.body ?? a.questions[index]!.body;
  }

  submit(schoolId: string, attemptId: string, membershipId: string): DemoReply {
    const a = this.find(schoolId, attemptId, membershipId);
    if (!a) return refusal(404, "NOT_FOUND");
    this.expireIfDue(a);
    if (a.record.state !== "in_progress") return this.closedCode(a);
    a.record.state = "submitted";
    a.record.closedAt = this.iso();
    a.receipt = this.receiptOf(a);
    return { status: 200, body: { attempt: clone(a.record), receipt: clone(a.receipt) } };
  }

  takeOver(schoolId: string, attemptId: string, membershipId: string): DemoReply {
    const a = this.find(schoolId, attemptId, membershipId);
    if (!a) return refusal(404, "NOT_FOUND");
    this.expireIfDue(a);
    if (a.record.state !== "in_progress") return refusal(409, "ATTEMPT_CLOSED");
    a.record.writerEpoch += 1;
    return { status: 200, body: this.view(a, true) };
  }

  receipt(schoolId: string, attemptId: string, membershipId: string): DemoReply {
    const a = this.find(schoolId, attemptId, membershipId);
    if (!a) return refusal(404, "NOT_FOUND");
    this.expireIfDue(a);
    if (!a.receipt) return refusal(409, "NOT_READY");
    return { status: 200, body: clone(a.receipt) };
  }

  private seedTerms(assignmentId: string, membershipId: string): ClassTestTerms | null {
    const asg = this.seed.assignments.find((x) => x.id === assignmentId);
    if (!asg || membershipId !== this.seed.membershipId) return null;
    return {
      ...asg,
      questions: asg.sections.flatMap((s) => s.questionIds).map((id) => this.question(id)),
      counts: () => true,
    };
  }

  start(schoolId: string, assignmentId: string, membershipId: string): DemoReply {
    const asg =
      schoolId !== this.seed.schoolId
        ? null
        : this.classTests
          ? this.classTests(schoolId, assignmentId, membershipId)
          : this.seedTerms(assignmentId, membershipId);
    if (!asg) return refusal(404, "NOT_FOUND");
    const now = this.serverNow();
    if (asg.cancelled || now < Date.parse(asg.opensAt) || now >= Date.parse(asg.closesAt)) {
      return refusal(409, "ASSIGNMENT_NOT_OPEN");
    }
    const mine = [...this.attempts.values()].filter(
      (a) => a.record.assignmentId === assignmentId && a.membershipId === membershipId,
    );
    mine.forEach((a) => this.expireIfDue(a));
    const open = mine.find((a) => a.record.state === "in_progress");
    if (open) return { status: 200, body: this.view(open, false) };
    const used = mine.filter((a) => asg.counts(a.record.id)).length;
    if (used >= asg.attemptLimit) return refusal(409, "ATTEMPT_LIMIT_REACHED");
    const closesAt = Date.parse(asg.closesAt);
    const duration = Math.min((asg.durationMinutes + asg.extraMinutes) * 60000, closesAt - now);
    const record = this.createAttempt({
      purpose: "assignment",
      assignmentId,
      questions: asg.questions,
      sections: asg.sections,
      choiceGroups: asg.choiceGroups,
      durationMs: duration,
      membershipId,
    });
    return { status: 201, body: this.view(this.attempts.get(record.id)!, true) };
  }

  // Test controls: another device of the same student, and the teacher.
  otherDeviceTakeOver(attemptId: string): boolean {
    const a = this.attempts.get(attemptId);
    if (!a) return false;
    this.expireIfDue(a);
    if (a.record.state !== "in_progress") return false;
    a.record.writerEpoch += 1;
    return true;
  }

  otherDeviceSave(
    attemptId: string,
    responses: { itemIndex: number; answer: Answer }[],
    selections?: { itemIndex: number; counted: boolean }[],
  ): DemoReply {
    const a = this.attempts.get(attemptId);
    if (!a) return refusal(404, "NOT_FOUND");
    const body: Record<string, unknown> = { expectedRevision: a.record.revision, responses };
    if (a.record.purpose === "assignment") body.writerEpoch = a.record.writerEpoch;
    if (selections) body.selections = selections;
    const hook = this.onSave;
    this.onSave = null;
    try {
      return this.save(this.seed.schoolId, attemptId, a.membershipId, body);
    } finally {
      this.onSave = hook;
    }
  }

  // The paper changes under an open attempt: a question is removed, moved, or replaced by a new
  // version of it **[choice]**. Answers and count marks move with their questions; a removed
  // question takes its answer with it and a new version starts unanswered. The revision moves
  // on, so no save made before the change can land on the wrong question.
  changeItems(attemptId: string, change: ItemChange): boolean {
    const a = this.attempts.get(attemptId);
    if (!a) return false;
    this.expireIfDue(a);
    const r = a.record;
    const n = r.items.length;
    if (r.state !== "in_progress") return false;
    let order = r.items.map((_, i) => i);
    if (change.kind === "remove") {
      if (!isIndexIn(change.index, n) || n < 2) return false;
      order = order.filter((i) => i !== change.index);
    } else if (change.kind === "move") {
      if (!isIndexIn(change.from, n) || !isIndexIn(change.to, n) || change.from === change.to)
        return false;
      order.splice(change.from, 1);
      order.splice(change.to, 0, change.from);
    } else if (!isIndexIn(change.index, n)) return false;
    const where = new Map(order.map((old, i) => [old, i]));
    const renumber = (indexes: readonly number[]) =>
      indexes.flatMap((i) => (where.has(i) ? [where.get(i)!] : [])).sort((x, y) => x - y);
    r.items = order.map((i) => r.items[i]!);
    r.answers = order.map((i) => r.answers[i] ?? null);
    a.questions = order.map((i) => a.questions[i]!);
    r.countMarked = renumber(r.countMarked);
    r.choiceGroups = r.choiceGroups.map((g) => ({ ...g, itemIndexes: renumber(g.itemIndexes) }));
    if (change.kind === "newVersion") {
      const item = r.items[change.index]!;
      r.items[change.index] = { ...item, versionId: `${item.versionId}.r${r.revision + 1}` };
      r.answers[change.index] = null;
      r.countMarked = r.countMarked.filter((i) => i !== change.index);
    }
    r.revision += 1;
    return true;
  }

  extend(attemptId: string, minutes: number): boolean {
    const a = this.attempts.get(attemptId);
    if (!a) return false;
    this.expireIfDue(a);
    if (a.record.state !== "in_progress" || a.record.expiresAt === null) return false;
    a.record.expiresAt = this.iso(Date.parse(a.record.expiresAt) + minutes * 60000);
    return true;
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
