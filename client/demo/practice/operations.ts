import type { ClassLevel, Id } from "../../core/service/catalogue/records";
import { questionTypes, type AttemptItem, type QuestionType } from "../../shared/model/types";
import type { DemoAttemptService } from "../attempts/service";
import { codePointLength } from "../../core/codePoints";
import { isRecord, json, refusal, type DemoReply } from "../http";
import type { PracticeBank, PracticeVersion } from "./bank";
import { feedbackOf, totalsOf, type KeyLookup } from "./grading";
import { badQuery, historyPage, readHistoryQuery } from "./history";
import { practiceSummary } from "./summary";
import type { AttemptRecord } from "../../core/service";

export interface PracticeMember {
  membershipId: Id;
  role: string;
}

export interface PracticeDeps {
  attempts: DemoAttemptService;
  bank: PracticeBank;
  schoolId: Id;
  classLevelOf(membershipId: Id): ClassLevel | null;
  examTourCompletedAt(membershipId: Id): string | null;
  // Which demo story the school tells; shared with the switch that may change it any time.
  scenario?: { value: PracticeScenario };
  // Questions of class tests given to the student that keep their solutions back until the
  // student's result is released; practice never draws them before that.
  heldFrom?(membershipId: Id): ReadonlySet<Id>;
}

export type PracticeScenario = "normal" | "nothing_to_practise";

const MODES = ["full", "retry_mistakes", "weak_topics", "question_type", "chapter"] as const;
type Mode = (typeof MODES)[number];

const OBJECTIVE: readonly QuestionType[] = [
  "single_choice",
  "multi_select",
  "true_false",
  "fill_blank",
  "matching_set",
];
const WRITTEN: readonly QuestionType[] = ["short_answer", "programming"];

/** A drill (chapter, type, mistakes, weak topics): objective questions, then a few written ones. */
export const DRILL_OBJECTIVE = 8;
export const DRILL_WRITTEN = 2;
/** A full practice paper runs against the clock, as the Board paper does. */
export const FULL_PAPER_MINUTES = 40;

const isObjective = (v: PracticeVersion) => OBJECTIVE.includes(v.body.type);

// Objective questions first (section A), written ones after (section B).
function sectioned(versions: readonly PracticeVersion[]) {
  const a = versions.filter(isObjective);
  const b = versions.filter((v) => !isObjective(v));
  return [
    ...(a.length ? [{ sectionId: "A", questionIds: a.map((v) => v.questionId) }] : []),
    ...(b.length ? [{ sectionId: "B", questionIds: b.map((v) => v.questionId) }] : []),
  ];
}

const REPORT_CATEGORIES = ["wrong_key", "unclear", "typo", "out_of_scope", "other"];

export interface QuestionReportRecord {
  id: Id;
  membershipId: Id;
  questionId: Id;
  versionId: Id;
  category: string;
  explanation: string;
  state: "open" | "resolved";
  createdAt: string;
}

/** The practice side of the demo service: options, sessions, results, bookmarks and reports. */
export class DemoPractice {
  private readonly story: { value: PracticeScenario };
  readonly selfAssessed = new Map<Id, Map<number, number>>();
  readonly teacherMarks = new Map<Id, Map<number, number>>();
  readonly bookmarks = new Map<Id, { questionId: Id; createdAt: string }[]>();
  readonly reports: QuestionReportRecord[] = [];
  private counter = 0;

  constructor(readonly deps: PracticeDeps) {
    this.story = deps.scenario ?? { value: "normal" };
  }

  get scenario(): PracticeScenario {
    return this.story.value;
  }

  set scenario(value: PracticeScenario) {
    this.story.value = value;
  }

  private iso(): string {
    return new Date(this.deps.attempts.serverNow()).toISOString();
  }

  private newId(prefix: string): string {
    this.counter += 1;
    return `${prefix}_${this.deps.attempts.serverNow().toString(36)}${this.counter.toString(36).padStart(4, "0")}`;
  }

  // ---- what the student may draw on

  /** Published questions open to a student's practice; none in the empty scenario. */
  pool(
    level: ClassLevel,
    filter: { chapterKey?: string; type?: QuestionType } = {},
    membershipId?: Id,
  ): PracticeVersion[] {
    if (this.scenario === "nothing_to_practise") return [];
    const held = membershipId ? this.deps.heldFrom?.(membershipId) : undefined;
    return this.deps.bank
      .published({ classLevel: level, ...filter })
      .filter((v) => v.exposureClass === "practice_enabled" && !held?.has(v.questionId));
  }

  /**
   * A Board-style paper: two questions of every objective type in section A and a written one of
   * each kind in B; null when the bank cannot fill it. `turn` draws a different set each time.
   */
  fullPaper(level: ClassLevel, turn = 0, membershipId?: Id): PracticeVersion[] | null {
    const pool = this.pool(level, {}, membershipId);
    const take = (type: QuestionType, n: number) => {
      const of = pool.filter((v) => v.body.type === type);
      const from = of.length === 0 ? 0 : (turn * n) % of.length;
      return [...of.slice(from), ...of.slice(0, from)].slice(0, n);
    };
    const picked: PracticeVersion[] = [];
    for (const type of OBJECTIVE) {
      const of = take(type, 2);
      if (of.length === 0) return null;
      picked.push(...of);
    }
    const written = WRITTEN.flatMap((type) => take(type, 1));
    return written.length > 0 ? [...picked, ...written] : null;
  }

  /** Every attempt of a member, as the service holds it now (deadlines applied). */
  attemptsOf(membershipId: Id): AttemptRecord[] {
    const records: AttemptRecord[] = [];
    for (const [id, stored] of this.deps.attempts.attempts) {
      if (stored.membershipId !== membershipId) continue;
      const seen = this.deps.attempts.inspect(id);
      if (seen) records.push(seen.record);
    }
    return records;
  }

  private closedPractice(membershipId: Id): AttemptRecord[] {
    return this.attemptsOf(membershipId)
      .filter((a) => a.purpose === "practice" && a.state !== "in_progress")
      .sort(
        (a, b) =>
          Date.parse(a.closedAt ?? a.startedAt ?? "") - Date.parse(b.closedAt ?? b.startedAt ?? ""),
      );
  }

  readonly keys: KeyLookup = (item: AttemptItem) => {
    const v = this.deps.bank.version(item.versionId);
    if (v) return { body: v.body, explanation: v.explanation };
    const seeded = this.deps.attempts.seed.questions.find((q) => q.versionId === item.versionId);
    return seeded ? { body: seeded.body, explanation: "" } : null;
  };

  feedback(record: AttemptRecord) {
    return feedbackOf(record, this.keys, {
      selfAssessed: this.selfAssessed.get(record.id) ?? new Map(),
      teacher: this.teacherMarks.get(record.id) ?? new Map(),
    });
  }

  /** Questions answered wrong in closed practice, most recent first, still open to practice. */
  private mistakes(membershipId: Id, level: ClassLevel): PracticeVersion[] {
    const open = new Map(this.pool(level, {}, membershipId).map((v) => [v.questionId, v]));
    const found: PracticeVersion[] = [];
    for (const record of this.closedPractice(membershipId).reverse()) {
      this.feedback(record).forEach((f, i) => {
        const q = record.items[i]?.questionId;
        const v = q === undefined ? undefined : open.get(q);
        if (f.correct === false && v && !found.includes(v)) found.push(v);
      });
    }
    return found;
  }

  weakChapters(membershipId: Id, level: ClassLevel): string[] {
    const chapters = new Set(this.deps.bank.chapters(level).map((c) => c.key));
    return this.summary(membershipId, level)
      .revisit.chapters.map((c) => c.chapterKey)
      .filter((key) => chapters.has(key));
  }

  private student(member: PracticeMember): { level: ClassLevel } | DemoReply {
    if (member.role !== "student") return refusal(403, "PERMISSION_DENIED");
    const level = this.deps.classLevelOf(member.membershipId);
    if (level === null) return refusal(409, "STUDENT_CLASS_REQUIRED");
    return { level };
  }

  // ---- operations

  options(member: PracticeMember, query: URLSearchParams): DemoReply {
    const who = this.student(member);
    if ("status" in who) return who;
    const asked = query.get("classLevel");
    if (asked !== null && asked !== "11" && asked !== "12") return badQuery("classLevel");
    const level: ClassLevel = asked === null ? who.level : (Number(asked) as ClassLevel);
    const pool = this.pool(level, {}, member.membershipId);
    const chapters = this.deps.bank.chapters(level).map((c) => c.key);
    const count = (keyOf: (v: PracticeVersion) => string) => {
      const counts: Record<string, number> = {};
      for (const v of pool) counts[keyOf(v)] = (counts[keyOf(v)] ?? 0) + 1;
      return counts;
    };
    const byChapter = count((v) => v.chapterKey);
    const byType = count((v) => v.body.type);
    return json(200, {
      classLevel: level,
      chapters,
      chapterDefault: this.scenario === "normal" && chapters.length > 0,
      fullDefault: this.fullPaper(level, 0, member.membershipId) !== null,
      retryMistakesAvailable: this.mistakes(member.membershipId, level).length > 0,
      weakChapters: this.weakChapters(member.membershipId, level),
      responseTypes: questionTypes.filter((t) => (byType[t] ?? 0) > 0),
      examTourCompletedAt: this.deps.examTourCompletedAt(member.membershipId),
      availability: {
        chapters: Object.fromEntries(chapters.map((c) => [c, byChapter[c] ?? 0])),
        responseTypes: Object.fromEntries(questionTypes.map((t) => [t, byType[t] ?? 0])),
      },
    });
  }

  start(member: PracticeMember, body: unknown): DemoReply {
    const who = this.student(member);
    if ("status" in who) return who;
    if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["mode"]);
    const mode = body.mode as Mode;
    if (!MODES.includes(mode)) return refusal(400, "VALIDATION_FAILED", ["mode"]);
    const strings = (v: unknown) => Array.isArray(v) && v.every((x) => typeof x === "string");
    const chapterKeys = body.chapterKeys ?? [];
    const responseTypes = body.responseTypes ?? [];
    if (!strings(chapterKeys)) return refusal(400, "VALIDATION_FAILED", ["chapterKeys"]);
    if (!strings(responseTypes)) return refusal(400, "VALIDATION_FAILED", ["responseTypes"]);
    const keys = chapterKeys as string[];
    const types = responseTypes as string[];
    const level = who.level;

    let versions: PracticeVersion[];
    let minutes: number | null = null;
    switch (mode) {
      case "full": {
        const paper = this.fullPaper(level, 0, member.membershipId);
        if (!paper) return refusal(409, "PAPER_NOT_PUBLISHED");
        versions = paper;
        minutes = FULL_PAPER_MINUTES;
        break;
      }
      case "chapter": {
        if (keys.length !== 1) return refusal(400, "VALIDATION_FAILED", ["chapterKeys"]);
        const key = keys[0]!;
        if (!this.deps.bank.chapters(level).some((c) => c.key === key))
          return refusal(422, "CHAPTER_UNKNOWN", ["chapterKeys"]);
        versions = this.pool(level, { chapterKey: key }, member.membershipId);
        break;
      }
      case "question_type": {
        if (types.length !== 1) return refusal(400, "VALIDATION_FAILED", ["responseTypes"]);
        const type = types[0] as QuestionType;
        if (!questionTypes.includes(type))
          return refusal(422, "TYPE_UNSUPPORTED", ["responseTypes"]);
        versions = this.pool(level, { type }, member.membershipId);
        break;
      }
      case "retry_mistakes":
        versions = this.mistakes(member.membershipId, level);
        break;
      case "weak_topics": {
        const weak = new Set(this.weakChapters(member.membershipId, level));
        versions = this.pool(level, {}, member.membershipId).filter((v) => weak.has(v.chapterKey));
        break;
      }
    }
    if (mode !== "full") {
      versions = [
        ...versions.filter(isObjective).slice(0, DRILL_OBJECTIVE),
        ...versions.filter((v) => !isObjective(v)).slice(0, DRILL_WRITTEN),
      ];
    }
    // Nothing in the bank for this choice yet: the same answer as a paper the bank cannot fill.
    if (versions.length === 0) return refusal(409, "NOT_READY");
    const record = this.createPractice(member.membershipId, versions, mode, minutes);
    const view = this.deps.attempts.get(this.deps.schoolId, record.id, member.membershipId);
    return view.status === 200 ? { status: 201, body: view.body } : view;
  }

  /** A new practice attempt on the attempt service, in the given mode. */
  createPractice(
    membershipId: Id,
    versions: readonly PracticeVersion[],
    mode: string,
    minutes: number | null,
  ): AttemptRecord {
    const record = this.deps.attempts.createAttempt({
      purpose: "practice",
      questions: versions.map((v) => ({
        questionId: v.questionId,
        versionId: v.versionId,
        chapterKey: v.chapterKey,
        stem: v.stem,
        marks: v.marks,
        body: v.body,
      })),
      sections: sectioned(versions),
      durationMs: minutes === null ? null : minutes * 60000,
      membershipId,
    });
    record.mode = mode;
    return record;
  }

  history(member: PracticeMember, query: URLSearchParams): DemoReply {
    if (member.role !== "student") return refusal(403, "PERMISSION_DENIED");
    const read = readHistoryQuery(query);
    if (typeof read === "string") return badQuery(read);
    return historyPage(this.attemptsOf(member.membershipId), read, this.iso());
  }

  private closedPracticeOf(member: PracticeMember, attemptId: Id): AttemptRecord | DemoReply {
    if (member.role !== "student") return refusal(403, "PERMISSION_DENIED");
    const stored = this.deps.attempts.attempts.get(attemptId);
    if (!stored || stored.membershipId !== member.membershipId) return refusal(404, "NOT_FOUND");
    const record = this.deps.attempts.inspect(attemptId)!.record;
    if (record.purpose !== "practice" || record.state === "in_progress")
      return refusal(409, "NOT_READY");
    return record;
  }

  result(member: PracticeMember, attemptId: Id): DemoReply {
    const record = this.closedPracticeOf(member, attemptId);
    if ("status" in record) return record;
    const stored = this.deps.attempts.attempts.get(attemptId)!;
    const feedback = this.feedback(record);
    // The review shows every key of this attempt: those questions are no longer unseen.
    for (const item of record.items) this.deps.bank.markSolutionExposed(item.questionId);
    return json(200, {
      attempt: record,
      questions: structuredClone(stored.questions),
      feedback,
      ...totalsOf(record.items, feedback),
    });
  }

  selfAssess(member: PracticeMember, attemptId: Id, body: unknown): DemoReply {
    const record = this.closedPracticeOf(member, attemptId);
    if ("status" in record) return record;
    if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["itemIndex"]);
    const index = body.itemIndex;
    const marks = body.awardedMarks;
    if (
      !Number.isInteger(index) ||
      (index as number) < 0 ||
      (index as number) >= record.items.length
    )
      return refusal(400, "VALIDATION_FAILED", ["itemIndex"]);
    const i = index as number;
    const item = record.items[i]!;
    const f = this.feedback(record)[i]!;
    if (f.correct !== null || !f.counted) return refusal(400, "VALIDATION_FAILED", ["itemIndex"]);
    if (!Number.isInteger(marks) || (marks as number) < 0 || (marks as number) > item.marks)
      return refusal(400, "VALIDATION_FAILED", ["awardedMarks"]);
    const own = this.selfAssessed.get(attemptId) ?? new Map<number, number>();
    if (own.has(i)) return refusal(409, "CONFLICT");
    own.set(i, marks as number);
    this.selfAssessed.set(attemptId, own);
    return this.result(member, attemptId);
  }

  summary(membershipId: Id, level: ClassLevel) {
    return practiceSummary(
      this.closedPractice(membershipId).map((record) => ({
        record,
        feedback: this.feedback(record),
      })),
      level,
    );
  }

  summaryReply(member: PracticeMember): DemoReply {
    const who = this.student(member);
    if ("status" in who) return who;
    return json(200, this.summary(member.membershipId, who.level));
  }

  // ---- bookmarks

  private bookmarkList(membershipId: Id) {
    return (this.bookmarks.get(membershipId) ?? []).map((b) => {
      const v = this.deps.bank.current(b.questionId);
      return v
        ? {
            ...b,
            question: {
              questionId: v.questionId,
              stem: v.stem,
              chapterKey: v.chapterKey,
              responseType: v.body.type,
            },
          }
        : { ...b };
    });
  }

  listBookmarks(member: PracticeMember): DemoReply {
    if (member.role !== "student") return refusal(403, "PERMISSION_DENIED");
    return json(200, { bookmarks: this.bookmarkList(member.membershipId) });
  }

  setBookmark(member: PracticeMember, questionId: Id, body: unknown): DemoReply {
    if (member.role !== "student") return refusal(403, "PERMISSION_DENIED");
    if (!isRecord(body) || typeof body.bookmarked !== "boolean")
      return refusal(400, "VALIDATION_FAILED", ["bookmarked"]);
    const list = this.bookmarks.get(member.membershipId) ?? [];
    const has = list.some((b) => b.questionId === questionId);
    if (body.bookmarked && !has) {
      if (!this.deps.bank.current(questionId) && !this.metQuestion(member.membershipId, questionId))
        return refusal(404, "NOT_FOUND");
      list.unshift({ questionId, createdAt: this.iso() });
    }
    const next = body.bookmarked ? list : list.filter((b) => b.questionId !== questionId);
    this.bookmarks.set(member.membershipId, next);
    return json(200, { bookmarks: this.bookmarkList(member.membershipId) });
  }

  private metQuestion(membershipId: Id, questionId: Id): boolean {
    return this.attemptsOf(membershipId).some(
      (a) => a.purpose === "practice" && a.items.some((i) => i.questionId === questionId),
    );
  }

  // ---- question reports

  report(member: PracticeMember, body: unknown): DemoReply {
    if (member.role !== "student") return refusal(403, "PERMISSION_DENIED");
    if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["versionId"]);
    const { versionId, category, explanation } = body;
    const bad: string[] = [];
    if (typeof versionId !== "string") bad.push("versionId");
    if (typeof category !== "string" || !REPORT_CATEGORIES.includes(category)) bad.push("category");
    const text = typeof explanation === "string" ? explanation.trim() : "";
    if (text === "" || codePointLength(text) > 2000) bad.push("explanation");
    if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
    const item = this.attemptsOf(member.membershipId)
      .flatMap((a) => a.items)
      .find((i) => i.versionId === versionId);
    if (!item) return refusal(404, "NOT_FOUND");
    const open = this.reports.some(
      (r) =>
        r.membershipId === member.membershipId && r.versionId === versionId && r.state === "open",
    );
    if (open) return refusal(409, "QUESTION_REPORT_OPEN");
    const report: QuestionReportRecord = {
      id: this.newId("qrp"),
      membershipId: member.membershipId,
      questionId: item.questionId,
      versionId: versionId as string,
      category: category as string,
      explanation: text,
      state: "open",
      createdAt: this.iso(),
    };
    this.reports.push(report);
    return json(201, structuredClone(report));
  }
}
