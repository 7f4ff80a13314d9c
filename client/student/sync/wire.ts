import { isRecord } from "../../core/json";
import type { Result } from "../../core/result";
import { fail, ok } from "../../core/result";
import { readAnswer } from "../../shared/model/answers";
import type { Answer, AttemptItem, ChoiceGroup, Question } from "../../shared/model/types";

export type AttemptPurpose = "assignment" | "practice";
export type AttemptState = "in_progress" | "submitted" | "expired";

export interface AttemptRecord {
  id: string;
  purpose: AttemptPurpose;
  assignmentId?: string | null;
  mode?: string;
  state: AttemptState;
  startedAt?: string;
  expiresAt: string | null;
  closedAt?: string | null;
  revision: number;
  writerEpoch: number;
  items: AttemptItem[];
  answers: Answer[];
  choiceGroups: ChoiceGroup[];
  countMarked: number[];
}

export interface AttemptView {
  attempt: AttemptRecord;
  questions: Question[];
  serverTime: string;
  writerGranted?: boolean;
}

export interface Receipt {
  attemptId: string;
  code: string;
  state: "submitted" | "expired";
  answered: number;
  items: number;
  revision: number;
  closedAt: string;
  countedItems: number[] | null;
}

export interface SaveRequest {
  expectedRevision: number;
  writerEpoch?: number;
  responses: { itemIndex: number; answer: Answer }[];
  selections?: { itemIndex: number; counted: boolean }[];
}

export interface SaveAck {
  revision: number;
  acceptedAt: string;
}

// An answer the client cannot read is not a success: it is retried like any unknown failure.
function unreadable<T>(): Result<T> {
  return fail("INTERNAL_ERROR", 502);
}

function isIndexList(v: unknown): v is number[] {
  return Array.isArray(v) && v.every((i) => Number.isInteger(i) && (i as number) >= 0);
}

export function parseTime(text: unknown): number | null {
  if (typeof text !== "string") return null;
  const ms = Date.parse(text);
  return Number.isFinite(ms) ? ms : null;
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

export function parseAttemptRecord(v: unknown): AttemptRecord | null {
  if (!isRecord(v)) return null;
  const { id, purpose, state, revision, writerEpoch, items } = v;
  if (typeof id !== "string" || (purpose !== "assignment" && purpose !== "practice")) return null;
  if (state !== "in_progress" && state !== "submitted" && state !== "expired") return null;
  if (!Number.isInteger(revision) || !Number.isInteger(writerEpoch) || !Array.isArray(items))
    return null;
  const expiresAt = v.expiresAt ?? null;
  if (expiresAt !== null && parseTime(expiresAt) === null) return null;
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
    expiresAt: expiresAt as string | null,
    revision: revision as number,
    writerEpoch: writerEpoch as number,
    items: items as AttemptItem[],
    answers,
    choiceGroups,
    countMarked: [...countMarked].sort((a, b) => a - b),
  } as AttemptRecord;
}

export function parseView(v: unknown): Result<AttemptView> {
  if (!isRecord(v) || parseTime(v.serverTime) === null) return unreadable();
  const attempt = parseAttemptRecord(v.attempt);
  if (!attempt) return unreadable();
  return ok({
    attempt,
    questions: Array.isArray(v.questions) ? (v.questions as Question[]) : [],
    serverTime: v.serverTime as string,
    writerGranted: v.writerGranted === true,
  });
}

export function parseAck(v: unknown): Result<SaveAck> {
  if (!isRecord(v) || !Number.isInteger(v.revision)) return unreadable();
  return ok({
    revision: v.revision as number,
    acceptedAt: typeof v.acceptedAt === "string" ? v.acceptedAt : "",
  });
}

export function parseReceipt(v: unknown): Result<Receipt> {
  if (
    !isRecord(v) ||
    typeof v.attemptId !== "string" ||
    (v.state !== "submitted" && v.state !== "expired")
  ) {
    return unreadable();
  }
  return ok(v as unknown as Receipt);
}

export function parseSubmitted(v: unknown): Result<{ attempt: AttemptRecord; receipt: Receipt }> {
  if (!isRecord(v)) return unreadable();
  const attempt = parseAttemptRecord(v.attempt);
  const receipt = parseReceipt(v.receipt);
  if (!attempt || !receipt.ok) return unreadable();
  return ok({ attempt, receipt: receipt.value });
}

// The attempt operations the engine needs; the service facade and the demo both fit behind it.
export interface AttemptGateway {
  get(schoolId: string, attemptId: string): Promise<Result<unknown>>;
  save(schoolId: string, attemptId: string, request: SaveRequest): Promise<Result<unknown>>;
  submit(schoolId: string, attemptId: string): Promise<Result<unknown>>;
  takeOver(schoolId: string, attemptId: string): Promise<Result<unknown>>;
  receipt(schoolId: string, attemptId: string): Promise<Result<unknown>>;
}
