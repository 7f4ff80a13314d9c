import { isRecord } from "../../json";
import { fail, ok, type Result } from "../../result";
import { computedFromBody, type Mapping } from "../mapping";
import { UnreadableAnswer } from "../readers";
import { parseTime } from "../../i18n/dates";
import { readAnswer } from "../../../shared/model/answers";
import type {
  Answer,
  AttemptItem,
  AttemptRecord,
  AttemptView,
  ChoiceGroup,
  PracticeFeedback,
  PracticeResult,
  Question,
  Receipt,
  SaveResponsesAck,
  SubmitOutcome,
} from "./records";

// Readers of the attempt answers. The answer road acts on every field it reads (revisions,
// epochs, the deadline, the answers themselves), so a wrong shape is refused here, where it
// enters, rather than read as something it is not.

// An answer the client cannot read is not a success: it is retried like any unknown failure.
function unreadable<T>(): Result<T> {
  return fail("INTERNAL_ERROR", 502);
}

function isIndexList(v: unknown): v is number[] {
  return Array.isArray(v) && v.every((i) => Number.isInteger(i) && (i as number) >= 0);
}

function isTime(v: unknown): v is string {
  return typeof v === "string" && parseTime(v) !== null;
}

function readGroups(v: unknown): ChoiceGroup[] | null {
  if (v === undefined || v === null) return [];
  if (!Array.isArray(v)) return null;
  const groups: ChoiceGroup[] = [];
  for (const g of v) {
    if (!isRecord(g) || !Number.isInteger(g.counted) || !isIndexList(g.itemIndexes)) return null;
    groups.push({
      sectionId: typeof g.sectionId === "string" ? g.sectionId : "",
      poolId: typeof g.poolId === "string" ? g.poolId : null,
      counted: g.counted as number,
      itemIndexes: [...g.itemIndexes],
    });
  }
  return groups;
}

export function readAttemptRecord(v: unknown): AttemptRecord | null {
  if (!isRecord(v)) return null;
  const { id, purpose, state, revision, writerEpoch, items } = v;
  if (typeof id !== "string" || (purpose !== "assignment" && purpose !== "practice")) return null;
  if (state !== "in_progress" && state !== "submitted" && state !== "expired") return null;
  if (!Number.isInteger(revision) || !Number.isInteger(writerEpoch) || !Array.isArray(items))
    return null;
  const expiresAt = v.expiresAt ?? null;
  if (expiresAt !== null && !isTime(expiresAt)) return null;
  const rawAnswers = Array.isArray(v.answers) ? v.answers : [];
  const answers: Answer[] = [];
  for (let i = 0; i < items.length; i++) {
    const a = readAnswer(rawAnswers[i] ?? null);
    if (a === undefined) return null;
    answers.push(a);
  }
  const choiceGroups = readGroups(v.choiceGroups);
  const countMarked = v.countMarked ?? [];
  if (!choiceGroups || !isIndexList(countMarked)) return null;
  return {
    ...(v as object),
    id,
    purpose,
    state,
    expiresAt,
    revision: revision as number,
    writerEpoch: writerEpoch as number,
    items: items as AttemptItem[],
    answers,
    choiceGroups,
    countMarked: [...countMarked].sort((a, b) => a - b),
  } as AttemptRecord;
}

// A list of attempts is read whole: one the client cannot read refuses the answer, as the answer
// road would refuse it alone.
export function readAttemptList(v: unknown): AttemptRecord[] {
  if (!Array.isArray(v)) throw new UnreadableAnswer("attempts");
  return v.map((entry) => {
    const attempt = readAttemptRecord(entry);
    if (!attempt) throw new UnreadableAnswer("attempt");
    return attempt;
  });
}

export function readAttemptView(v: unknown): Result<AttemptView> {
  if (!isRecord(v) || !isTime(v.serverTime)) return unreadable();
  const attempt = readAttemptRecord(v.attempt);
  if (!attempt) return unreadable();
  return ok({
    attempt,
    questions: Array.isArray(v.questions) ? (v.questions as Question[]) : [],
    serverTime: v.serverTime,
    writerGranted: v.writerGranted === true,
  });
}

export function readSaveAck(v: unknown): Result<SaveResponsesAck> {
  if (!isRecord(v) || !Number.isInteger(v.revision)) return unreadable();
  return ok({
    revision: v.revision as number,
    acceptedAt: typeof v.acceptedAt === "string" ? v.acceptedAt : "",
  });
}

export function readReceipt(v: unknown): Result<Receipt> {
  if (
    !isRecord(v) ||
    typeof v.attemptId !== "string" ||
    (v.state !== "submitted" && v.state !== "expired")
  ) {
    return unreadable();
  }
  return ok(v as unknown as Receipt);
}

export function readSubmitOutcome(v: unknown): Result<SubmitOutcome> {
  if (!isRecord(v)) return unreadable();
  const attempt = readAttemptRecord(v.attempt);
  const receipt = readReceipt(v.receipt);
  if (!attempt || !receipt.ok) return unreadable();
  return ok({ attempt, receipt: receipt.value });
}

// A finished practice's review: its attempt read as above, one feedback per item shown; mark
// totals a service leaves out read as 0.
export function readPracticeResult(v: unknown): Result<PracticeResult> {
  if (!isRecord(v) || !Array.isArray(v.questions) || !Array.isArray(v.feedback)) {
    return unreadable();
  }
  const attempt = readAttemptRecord(v.attempt);
  if (!attempt) return unreadable();
  const marks = (m: unknown) => (typeof m === "number" && Number.isFinite(m) ? m : 0);
  return ok({
    ...(v as object),
    attempt,
    questions: v.questions as Question[],
    feedback: v.feedback as PracticeFeedback[],
    objectiveMarks: marks(v.objectiveMarks),
    objectiveMaxMarks: marks(v.objectiveMaxMarks),
    selfAssessedMarks: marks(v.selfAssessedMarks),
    teacherAssessedMarks: marks(v.teacherAssessedMarks),
  });
}

// The same readers as an operation's mapping: what cannot be read fails the call.
export function readBodyWith<T>(read: (v: unknown) => Result<T>): Mapping<T> {
  return computedFromBody((body) => {
    const value = read(body);
    if (!value.ok) throw new UnreadableAnswer("attempt");
    return value.value;
  });
}
