import type { ClassLevel, Id } from "../../core/service/catalogue/records";
import type { Answer, AttemptItem } from "../../shared/model/types";
import type { DemoAttemptService } from "../attempts/service";
import type { DemoWorld } from "../world/world";
import { rightAnswer, wrongAnswer } from "./answers";
import type { PracticeVersion } from "./bank";
import type { DemoPractice } from "./operations";
import { classLevelOf, practiceOf } from "./state";

const HOUR = 3600000;
const DAY = 24 * HOUR;

interface PastSession {
  daysAgo: number;
  mode: "full" | "chapter" | "question_type";
  chapterKey?: string;
  type?: PracticeVersion["body"]["type"];
  // Share of the objective questions answered right.
  right: number;
  minutes: number;
  selfCheck?: boolean;
}

const IT = "xi-c1-basics-of-it";
const DBMS = "xi-c2-introduction-to-dbms";
const WEB = "xi-c3-impressive-web-designing";
const LAW = "xi-c4-cyber-law";

// Three weeks of practice of a XI student: strong in chapter 1, still shaky in DBMS (which the
// summary then asks to revisit), a few full mocks getting better.
const PLAN: PastSession[] = [
  { daysAgo: 20, mode: "full", right: 0.5, minutes: 36 },
  { daysAgo: 17, mode: "chapter", chapterKey: IT, right: 0.8, minutes: 14, selfCheck: true },
  { daysAgo: 15, mode: "chapter", chapterKey: DBMS, right: 0.4, minutes: 18 },
  { daysAgo: 13, mode: "chapter", chapterKey: WEB, right: 0.8, minutes: 16 },
  { daysAgo: 12, mode: "full", right: 0.6, minutes: 38, selfCheck: true },
  { daysAgo: 10, mode: "chapter", chapterKey: DBMS, right: 0.3, minutes: 15 },
  { daysAgo: 8, mode: "question_type", type: "true_false", right: 0.7, minutes: 9 },
  { daysAgo: 6, mode: "chapter", chapterKey: IT, right: 0.9, minutes: 12 },
  { daysAgo: 4, mode: "chapter", chapterKey: LAW, right: 0.9, minutes: 11 },
  { daysAgo: 3, mode: "chapter", chapterKey: WEB, right: 0.9, minutes: 17 },
  { daysAgo: 1, mode: "full", right: 0.7, minutes: 34 },
  { daysAgo: 0, mode: "chapter", chapterKey: DBMS, right: 0.5, minutes: 13, selfCheck: true },
];

const isWritten = (item: AttemptItem) =>
  item.responseType === "short_answer" || item.responseType === "programming";

// Right or wrong by a fixed pattern, so the same share of every session comes out right.
function answerOf(version: PracticeVersion, index: number, session: number, right: number): Answer {
  const turn = ((index * 7 + session * 3) % 10) / 10;
  return turn < right ? rightAnswer(version.body) : wrongAnswer(version.body);
}

/** Makes an attempt through the attempt service's own operations and dates it in the past. */
export function closedPractice(
  attempts: DemoAttemptService,
  practice: DemoPractice,
  membershipId: Id,
  versions: readonly PracticeVersion[],
  mode: string,
  minutesAllowed: number | null,
  startedAt: number,
  minutesTaken: number,
  answer: (version: PracticeVersion, index: number) => Answer,
): Id {
  const record = practice.createPractice(membershipId, versions, mode, minutesAllowed);
  const byQuestion = new Map(versions.map((v) => [v.questionId, v]));
  const responses = record.items.map((item, itemIndex) => ({
    itemIndex,
    answer: answer(byQuestion.get(item.questionId)!, itemIndex),
  }));
  attempts.otherDeviceSave(record.id, responses);
  attempts.submit(attempts.seed.schoolId, record.id, membershipId);
  const stored = attempts.attempts.get(record.id)!;
  const iso = (ms: number) => new Date(ms).toISOString();
  stored.record.startedAt = iso(startedAt);
  if (stored.record.expiresAt !== null)
    stored.record.expiresAt = iso(startedAt + (minutesAllowed ?? 0) * 60000);
  stored.record.closedAt = iso(startedAt + minutesTaken * 60000);
  if (stored.receipt) stored.receipt.closedAt = stored.record.closedAt;
  return record.id;
}

/** The sample student's past practice, a bookmark, and their own marks on some written answers. */
export function seedPractice(
  practice: DemoPractice,
  attempts: DemoAttemptService,
  membershipId: Id,
  level: ClassLevel,
): void {
  const now = attempts.serverNow();
  const pool = practice.pool(level);
  const drill = (of: PracticeVersion[], session: number) => {
    const turn = session % Math.max(1, of.length);
    const rotated = [...of.slice(turn), ...of.slice(0, turn)];
    const objective = rotated.filter(
      (v) => v.body.type !== "short_answer" && v.body.type !== "programming",
    );
    const written = rotated.filter(
      (v) => v.body.type === "short_answer" || v.body.type === "programming",
    );
    return [...objective.slice(0, 6), ...written.slice(0, 1)];
  };
  PLAN.forEach((s, n) => {
    const versions =
      s.mode === "full"
        ? (practice.fullPaper(level, n) ?? [])
        : s.mode === "chapter"
          ? drill(
              pool.filter((v) => v.chapterKey === s.chapterKey),
              n,
            )
          : pool.filter((v) => v.body.type === s.type).slice(n % 3, (n % 3) + 6);
    if (versions.length === 0) return;
    // Mid-afternoon India time, the hour a student is back from college.
    const day = Math.floor((now + 19800000) / DAY) - s.daysAgo;
    const startedAt = Math.min(day * DAY - 19800000 + 16 * HOUR + n * 7 * 60000, now - HOUR);
    const id = closedPractice(
      attempts,
      practice,
      membershipId,
      [...new Map(versions.map((v) => [v.questionId, v])).values()],
      s.mode,
      s.mode === "full" ? 40 : null,
      startedAt,
      s.minutes,
      (v, i) => answerOf(v, i, n, s.right),
    );
    if (s.selfCheck) {
      const record = attempts.inspect(id)!.record;
      const own = new Map<number, number>();
      record.items.forEach((item, i) => {
        if (isWritten(item)) own.set(i, Math.max(0, item.marks - 1));
      });
      practice.selfAssessed.set(id, own);
    }
    // The student kept one DBMS question from an early drill to come back to.
    const kept = n === 2 ? attempts.inspect(id)?.record.items[0]?.questionId : undefined;
    if (kept) {
      const createdAt = new Date(startedAt + 5 * 60000).toISOString();
      practice.bookmarks.set(membershipId, [{ questionId: kept, createdAt }]);
    }
  });
}

/** The sample student's practice history, when the demo starts. */
export function seedPracticeArea(world: DemoWorld): void {
  const student = world.attempts.seed.membershipId;
  const level = classLevelOf(world, student);
  if (level !== null) seedPractice(practiceOf(world), world.attempts, student, level);
}
