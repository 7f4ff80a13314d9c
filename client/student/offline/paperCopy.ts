import { readAttemptView } from "../../core/service";
import type { AttemptView } from "../../core/service";
import type { StoreCaller } from "../sync/copyStore";
import type { AnswerStore } from "../sync/store";
import { bounded, recordKey } from "../sync/store";

// The paper of an open class test, kept beside its device copy so that a computer restarted while
// the service is out of reach can go on with the test. The head holds who it belongs to, the
// service's last known state of the attempt (answers included: a fully saved test has no device
// copy to show them from) and the last reading of the service's clock; the questions, which can
// outgrow one store value, are in parts the head names. Parts go out before the head that names
// them, so a head is never read with half its paper.

export const paperPrefix = "vx.desktop.paper.";
export const paperPartsPrefix = "vx.desktop.paperParts.";

// A UTF-16 code unit is at most three bytes of UTF-8; the host refuses a value over 2 MiB.
const partUnits = 512 * 1024;

export function paperKey(attemptId: string): string {
  return recordKey(paperPrefix, attemptId);
}

export interface PaperParts {
  generation: string;
  count: number;
}

export function paperPartKeys(attemptId: string, parts: PaperParts): string[] {
  return Array.from({ length: parts.count }, (_, i) =>
    recordKey(paperPartsPrefix, `${attemptId}.${parts.generation}.${i}`),
  );
}

/** Whose paper it is: the sign-in that wrote it, and the member and attempt it belongs to. */
export interface PaperOwner {
  signedIn: string;
  schoolId: string;
  membershipId: string | null;
  attemptId: string;
}

/** The service's clock as the session kept it: the offset to the computer's and its floor. */
export interface PaperClock {
  offsetMs: number;
  floorMs: number;
}

export interface PaperHead extends PaperOwner {
  v: 1;
  parts: PaperParts;
  held: Pick<
    AttemptView["attempt"],
    "state" | "revision" | "writerEpoch" | "expiresAt" | "answers" | "countMarked"
  >;
  clock: PaperClock;
}

/** What draws the questions: the attempt without its state, and the questions. */
export function paperText(view: AttemptView): string {
  const { attempt } = view;
  return JSON.stringify({
    attempt: {
      id: attempt.id,
      purpose: attempt.purpose,
      assignmentId: attempt.assignmentId ?? null,
      mode: attempt.mode,
      startedAt: attempt.startedAt,
      closedAt: attempt.closedAt,
      items: attempt.items,
      choiceGroups: attempt.choiceGroups,
    },
    questions: view.questions,
  });
}

export function headFor(
  owner: PaperOwner,
  parts: PaperParts,
  view: AttemptView,
  clock: PaperClock,
): PaperHead {
  const { state, revision, writerEpoch, expiresAt, answers, countMarked } = view.attempt;
  return {
    v: 1,
    ...owner,
    parts,
    held: { state, revision, writerEpoch, expiresAt, answers, countMarked },
    clock,
  };
}

function isParts(v: unknown): v is PaperParts {
  if (typeof v !== "object" || v === null) return false;
  const p = v as Partial<PaperParts>;
  return typeof p.generation === "string" && Number.isInteger(p.count) && (p.count ?? 0) >= 1;
}

export function parseHead(text: string | null): PaperHead | null {
  if (text === null) return null;
  try {
    const v = JSON.parse(text) as Partial<PaperHead> | null;
    if (
      typeof v !== "object" ||
      v === null ||
      v.v !== 1 ||
      typeof v.signedIn !== "string" ||
      v.signedIn === "" ||
      typeof v.schoolId !== "string" ||
      typeof v.attemptId !== "string" ||
      (v.membershipId !== null && typeof v.membershipId !== "string") ||
      !isParts(v.parts) ||
      typeof v.held !== "object" ||
      v.held === null ||
      typeof v.clock !== "object" ||
      v.clock === null ||
      !Number.isFinite(v.clock.offsetMs) ||
      !Number.isFinite(v.clock.floorMs)
    )
      return null;
    return v as PaperHead;
  } catch {
    return null;
  }
}

function split(text: string, units: number): string[] {
  const pieces: string[] = [];
  for (let at = 0; at < text.length;) {
    let end = Math.min(text.length, at + units);
    const last = text.charCodeAt(end - 1);
    if (end < text.length && last >= 0xd800 && last <= 0xdbff) end -= 1;
    pieces.push(text.slice(at, end));
    at = end;
  }
  return pieces;
}

let generations = 0;
function newGeneration(): string {
  generations += 1;
  return `${Date.now().toString(36)}${generations.toString(36)}`;
}

const defaultCaller: StoreCaller = (call) => bounded(call);

/** Writes the paper in parts; null when a part was refused (those written are removed again). */
export async function writePaperParts(
  store: AnswerStore,
  attemptId: string,
  text: string,
  call: StoreCaller = defaultCaller,
): Promise<PaperParts | null> {
  const pieces = split(text, Math.min(partUnits, store.valueUnits ?? partUnits));
  const parts = { generation: newGeneration(), count: pieces.length };
  const keys = paperPartKeys(attemptId, parts);
  for (const [i, piece] of pieces.entries()) {
    if (!(await call(() => store.set(keys[i]!, piece))).ok) {
      await removeKeys(store, keys, call);
      return null;
    }
  }
  return parts;
}

export async function removeKeys(
  store: AnswerStore,
  keys: string[],
  call: StoreCaller = defaultCaller,
): Promise<boolean> {
  let ok = true;
  for (const key of keys) ok = (await call(() => store.remove(key))).ok && ok;
  return ok;
}

/** The head and the paper it names, as an attempt view without a clock reading. */
export interface StoredPaper {
  head: PaperHead;
  view: Omit<AttemptView, "serverTime">;
}

/** The stored paper of an attempt; null when there is none or it cannot be read whole. */
export async function readPaper(
  store: AnswerStore,
  attemptId: string,
  call: StoreCaller = defaultCaller,
): Promise<StoredPaper | null> {
  const read = await call(() => store.get(paperKey(attemptId)));
  const head = read.ok ? parseHead(read.value) : null;
  if (!head || head.attemptId !== attemptId) return null;
  let text = "";
  for (const key of paperPartKeys(attemptId, head.parts)) {
    const part = await call(() => store.get(key));
    if (!part.ok || part.value === null) return null;
    text += part.value;
  }
  let paper: { attempt?: object; questions?: unknown };
  try {
    paper = JSON.parse(text) as typeof paper;
  } catch {
    return null;
  }
  if (typeof paper !== "object" || paper === null || typeof paper.attempt !== "object") return null;
  // Read through the service's own reader: what it would refuse from the service, it refuses here.
  const parsed = readAttemptView({
    attempt: { ...paper.attempt, ...head.held, id: attemptId },
    questions: paper.questions,
    serverTime: new Date(0).toISOString(),
  });
  if (!parsed.ok) return null;
  const { serverTime: _unused, ...view } = parsed.value;
  return { head, view: { ...view, writerGranted: false } };
}

/** Removes the paper of an attempt: its head and every part the head names. */
export async function removePaper(
  store: AnswerStore,
  attemptId: string,
  call: StoreCaller = defaultCaller,
): Promise<boolean> {
  const key = paperKey(attemptId);
  const read = await call(() => store.get(key));
  if (!read.ok) return false;
  if (read.value === null) return true;
  const head = parseHead(read.value);
  if (!(await call(() => store.remove(key))).ok) return false;
  return head ? removeKeys(store, paperPartKeys(attemptId, head.parts), call) : true;
}
