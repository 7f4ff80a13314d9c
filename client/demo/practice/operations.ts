import type { ClassLevel, Id } from "../../core/service/catalogue/records";
import { questionTypes, type AttemptItem, type QuestionType } from "../../shared/model/types";
import { json, refusal, type DemoReply } from "../http";
import type { PracticeVersion } from "./bank";
import { bookmarkList, toggleBookmark, type Bookmark } from "./bookmarks";
import {
  studentLevel,
  type PracticeDeps,
  type PracticeMember,
  type PracticeScenario,
} from "./deps";
import { attemptQuestions, boardPaper, drill, FULL_PAPER_MINUTES, sectioned } from "./draw";
import { feedbackOf, totalsOf, type KeyLookup } from "./grading";
import { badQuery, historyPage, readHistoryQuery } from "./history";
import { fileReport, type QuestionReportRecord } from "./reports";
import { readSelfCheck } from "./selfCheck";
import { readStart } from "./start";
import { practiceSummary } from "./summary";
import type { AttemptRecord } from "../../core/service";

export type { PracticeDeps, PracticeMember, PracticeScenario } from "./deps";
export { DRILL_OBJECTIVE, DRILL_WRITTEN, FULL_PAPER_MINUTES } from "./draw";
export type { QuestionReportRecord } from "./reports";

/** The practice side of the demo service: options, sessions, results, bookmarks and reports. */
export class DemoPractice {
  private readonly story: { value: PracticeScenario };
  readonly selfAssessed = new Map<Id, Map<number, number>>();
  readonly teacherMarks = new Map<Id, Map<number, number>>();
  readonly bookmarks = new Map<Id, Bookmark[]>();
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
   * A Board-style paper from the student's pool; null when the bank cannot fill it. `turn` draws
   * a different set each time.
   */
  fullPaper(level: ClassLevel, turn = 0, membershipId?: Id): PracticeVersion[] | null {
    return boardPaper(this.pool(level, {}, membershipId), turn);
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

  // ---- operations

  options(member: PracticeMember, query: URLSearchParams): DemoReply {
    const who = studentLevel(this.deps, member);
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
    const who = studentLevel(this.deps, member);
    if ("status" in who) return who;
    const level = who.level;
    const choice = readStart(body, (key) =>
      this.deps.bank.chapters(level).some((c) => c.key === key),
    );
    if ("status" in choice) return choice;

    let versions: PracticeVersion[];
    let minutes: number | null = null;
    switch (choice.mode) {
      case "full": {
        const paper = this.fullPaper(level, 0, member.membershipId);
        if (!paper) return refusal(409, "PAPER_NOT_PUBLISHED");
        versions = paper;
        minutes = FULL_PAPER_MINUTES;
        break;
      }
      case "chapter":
        versions = this.pool(level, { chapterKey: choice.chapterKey }, member.membershipId);
        break;
      case "question_type":
        versions = this.pool(level, { type: choice.type }, member.membershipId);
        break;
      case "retry_mistakes":
        versions = this.mistakes(member.membershipId, level);
        break;
      case "weak_topics": {
        const weak = new Set(this.weakChapters(member.membershipId, level));
        versions = this.pool(level, {}, member.membershipId).filter((v) => weak.has(v.chapterKey));
        break;
      }
    }
    if (choice.mode !== "full") versions = drill(versions);
    // Nothing in the bank for this choice yet: the same answer as a paper the bank cannot fill.
    if (versions.length === 0) return refusal(409, "NOT_READY");
    const record = this.createPractice(member.membershipId, versions, choice.mode, minutes);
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
      questions: attemptQuestions(versions),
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
    const check = readSelfCheck(record, (i) => this.feedback(record)[i]!, body);
    if ("status" in check) return check;
    const own = this.selfAssessed.get(attemptId) ?? new Map<number, number>();
    if (own.has(check.index)) return refusal(409, "CONFLICT");
    own.set(check.index, check.marks);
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
    const who = studentLevel(this.deps, member);
    if ("status" in who) return who;
    return json(200, this.summary(member.membershipId, who.level));
  }

  // ---- bookmarks and question reports

  listBookmarks(member: PracticeMember): DemoReply {
    if (member.role !== "student") return refusal(403, "PERMISSION_DENIED");
    return json(200, {
      bookmarks: bookmarkList(this.deps.bank, this.bookmarks.get(member.membershipId) ?? []),
    });
  }

  setBookmark(member: PracticeMember, questionId: Id, body: unknown): DemoReply {
    if (member.role !== "student") return refusal(403, "PERMISSION_DENIED");
    const next = toggleBookmark(
      this.deps.bank,
      this.bookmarks.get(member.membershipId) ?? [],
      questionId,
      body,
      () => this.metQuestion(member.membershipId, questionId),
      () => this.iso(),
    );
    if ("status" in next) return next;
    this.bookmarks.set(member.membershipId, next);
    return json(200, { bookmarks: bookmarkList(this.deps.bank, next) });
  }

  private metQuestion(membershipId: Id, questionId: Id): boolean {
    return this.attemptsOf(membershipId).some(
      (a) => a.purpose === "practice" && a.items.some((i) => i.questionId === questionId),
    );
  }

  report(member: PracticeMember, body: unknown): DemoReply {
    if (member.role !== "student") return refusal(403, "PERMISSION_DENIED");
    return fileReport(
      {
        reports: this.reports,
        items: () => this.attemptsOf(member.membershipId).flatMap((a) => a.items),
        newId: (prefix) => this.newId(prefix),
        now: () => this.iso(),
      },
      member.membershipId,
      body,
    );
  }
}
