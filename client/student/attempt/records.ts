import { labLogKey, labOutboxKey } from "../integrity/events";
import { copyPartsPrefix, headParts, partKeys, readCopy } from "../sync/copyStore";
import { answerQueuePrefix, parseDeviceCopy } from "../sync/deviceCopy";
import type { AnswerStore } from "../sync/store";
import { bounded, recordKey } from "../sync/store";
import type { AttemptRecord, AttemptView } from "../../core/service";

export const writerGrantPrefix = "vx.writerGrant.";
export const openAttemptKey = "vx.openAttempt";
export const activeAttemptKey = "vx.desktop.activeAttempt";

export function writerGrantKey(attemptId: string): string {
  return recordKey(writerGrantPrefix, attemptId);
}

export interface WriterGrant {
  attemptId: string;
  schoolId: string;
  membershipId: string | null;
  writerEpoch: number;
  versionIds: string[];
}

export function grantFor(
  view: AttemptView,
  schoolId: string,
  membershipId: string | null,
): WriterGrant {
  return {
    attemptId: view.attempt.id,
    schoolId,
    membershipId,
    writerEpoch: view.attempt.writerEpoch,
    versionIds: view.attempt.items.map((i) => i.versionId),
  };
}

// The lease is the epoch: a paper whose questions changed since is still this device's to write.
export function grantMatches(
  text: string | null,
  record: AttemptRecord,
  schoolId: string,
  membershipId: string | null,
): boolean {
  if (text === null) return false;
  let g: unknown;
  try {
    g = JSON.parse(text);
  } catch {
    return false;
  }
  if (typeof g !== "object" || g === null) return false;
  const grant = g as Partial<WriterGrant>;
  return (
    grant.attemptId === record.id &&
    grant.schoolId === schoolId &&
    (grant.membershipId ?? null) === membershipId &&
    grant.writerEpoch === record.writerEpoch
  );
}

export interface ActiveAttemptPointer {
  schoolId: string;
  attemptId: string;
  membershipId?: string;
}

function isFilled(v: unknown): v is string {
  return typeof v === "string" && v.trim() !== "";
}

export function parseActiveAttempt(text: string | null): ActiveAttemptPointer | null {
  if (text === null) return null;
  let v: unknown;
  try {
    v = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof v !== "object" || v === null) return null;
  const { schoolId, attemptId, membershipId } = v as Record<string, unknown>;
  if (!isFilled(schoolId) || !isFilled(attemptId)) return null;
  if (membershipId !== undefined && !isFilled(membershipId)) return null;
  return membershipId === undefined
    ? { schoolId, attemptId }
    : { schoolId, attemptId, membershipId };
}

// The pointer leads only the membership that wrote it back into its test: another student
// signing in on the same computer must not be sent into someone else's attempt.
export function activeAttemptFor(
  text: string | null,
  membershipId: string | null,
): ActiveAttemptPointer | null {
  const pointer = parseActiveAttempt(text);
  if (!pointer) return null;
  return (pointer.membershipId ?? null) === membershipId ? pointer : null;
}

export async function readActiveAttempt(
  store: AnswerStore,
  membershipId: string | null,
): Promise<ActiveAttemptPointer | null> {
  const read = await bounded(() => store.get(activeAttemptKey));
  return read.ok ? activeAttemptFor(read.value, membershipId) : null;
}

export async function writeActiveAttempt(
  store: AnswerStore,
  schoolId: string,
  attemptId: string,
  membershipId: string | null,
): Promise<boolean> {
  const pointer: ActiveAttemptPointer =
    membershipId === null ? { schoolId, attemptId } : { schoolId, attemptId, membershipId };
  return (await bounded(() => store.set(activeAttemptKey, JSON.stringify(pointer)))).ok;
}

export async function removeActiveAttempt(store: AnswerStore): Promise<boolean> {
  return (await bounded(() => store.remove(activeAttemptKey))).ok;
}

// Records that an involuntary end of the session (401, inactive account) must leave in place:
// they hold what the service does not have yet, and the pointers that lead the same student
// back into the test; each applies again only to its own owner.
export function keptOnInvoluntaryEnd(key: string): boolean {
  return (
    key.startsWith(answerQueuePrefix) ||
    key.startsWith(copyPartsPrefix) ||
    key.startsWith(writerGrantPrefix) ||
    key.startsWith("vx.desktop.lab") ||
    key === activeAttemptKey ||
    key === openAttemptKey
  );
}

type ListingStore = AnswerStore & { keys(): Promise<string[]> };

// A copy without a membership was written by a session that knew none; it counts as anyone's.
function ownedBy(copyMember: string | undefined, membershipId: string | null | undefined): boolean {
  return membershipId === undefined || copyMember === undefined || copyMember === membershipId;
}

// How many answers and marks wait in device copies, for the sign-out question: with a
// membership, only that member's (another student's kept answers are not theirs to count).
export async function unsentInStore(
  store: ListingStore,
  membershipId?: string | null,
): Promise<number | null> {
  const keys = await bounded(() => store.keys());
  if (!keys.ok) return null;
  let count = 0;
  for (const key of keys.value.filter((k) => k.startsWith(answerQueuePrefix))) {
    const read = await readCopy(store, key);
    if (!read.ok) return null;
    const copy = read.value.text === null ? null : parseDeviceCopy(read.value.text);
    if (copy && ownedBy(copy.membershipId, membershipId))
      count += copy.answers.length + copy.marks.length;
  }
  return count;
}

function memberOf(text: string | null): string | null | undefined {
  if (text === null) return undefined;
  try {
    const v = JSON.parse(text) as unknown;
    const m =
      typeof v === "object" && v !== null
        ? (v as { membershipId?: unknown }).membershipId
        : undefined;
    return typeof m === "string" ? m : undefined;
  } catch {
    return undefined;
  }
}

/**
 * The keys that hold another member's kept records: answers, grants and lab records of their
 * attempts, and the pointers naming them. A sign-out of the person at the keyboard leaves these
 * for their owner, who gets them back on signing in here again. Unreadable records are not kept.
 */
export async function othersRecords(
  store: ListingStore,
  membershipId: string | null,
): Promise<(key: string) => boolean> {
  const keys = await bounded(() => store.keys());
  if (!keys.ok) return () => false;
  const kept = new Set<string>();
  const attempts = new Set<string>();
  const read = async (key: string) => {
    const value = await bounded(() => store.get(key));
    return value.ok ? value.value : null;
  };
  for (const key of keys.value) {
    if (
      !key.startsWith(answerQueuePrefix) &&
      !key.startsWith(writerGrantPrefix) &&
      key !== activeAttemptKey
    )
      continue;
    const text = await read(key);
    const member = memberOf(text);
    if (typeof member !== "string" || member === membershipId) continue;
    kept.add(key);
    const parts = headParts(text);
    for (const part of partKeys(parts?.attemptId ?? "", parts)) kept.add(part);
    const attemptId = attemptOf(text);
    if (attemptId !== null) attempts.add(attemptId);
  }
  if (attempts.size === 0) return (key) => kept.has(key);
  for (const attemptId of attempts) kept.add(labLogKey(attemptId));
  if (keys.value.includes(openAttemptKey)) {
    const named = attemptOf(await read(openAttemptKey));
    if (named !== null && attempts.has(named)) kept.add(openAttemptKey);
  }
  // One record holds every member's undelivered integrity events; each goes out only under its
  // own member, so it stays while another member's entries wait in it.
  if (keys.value.includes(labOutboxKey)) {
    const text = await read(labOutboxKey);
    if (text !== null && outboxHoldsOthers(text, membershipId)) kept.add(labOutboxKey);
  }
  return (key) => kept.has(key);
}

function attemptOf(text: string | null): string | null {
  if (text === null) return null;
  try {
    const v = JSON.parse(text) as unknown;
    const id =
      typeof v === "object" && v !== null ? (v as { attemptId?: unknown }).attemptId : undefined;
    return typeof id === "string" && id !== "" ? id : null;
  } catch {
    return null;
  }
}

function outboxHoldsOthers(text: string, membershipId: string | null): boolean {
  try {
    const v = JSON.parse(text) as { items?: unknown };
    return (
      Array.isArray(v.items) &&
      v.items.some((item: unknown) => {
        const m =
          typeof item === "object" && item !== null
            ? (item as { membershipId?: unknown }).membershipId
            : undefined;
        return typeof m === "string" && m !== membershipId;
      })
    );
  } catch {
    return false;
  }
}
