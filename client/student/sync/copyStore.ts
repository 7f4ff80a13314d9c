import type { AnswerStore, StoreOutcome } from "./store";
import { bounded, recordKey } from "./store";

// The host refuses one value over 2 MiB, and a long programming test's device copy can outgrow
// that. A copy that fits is one value, as always; a longer one is written in parts of at most
// 1.5 MiB, and the value under the copy's key (the head) names them. The parts of each write
// go under a new generation before the head that names them, so a copy is never read half old
// and half new; the parts the head named before are removed after it.

export const copyPartsPrefix = "vx.answerParts.";

// A UTF-16 code unit is at most three bytes of UTF-8.
const partUnits = 512 * 1024;

export interface CopyParts {
  generation: string;
  count: number;
}

interface Head {
  attemptId: string;
  schoolId?: string;
  membershipId?: string;
  parts: CopyParts;
}

export type StoreCaller = <T>(call: () => Promise<T>) => Promise<StoreOutcome<T>>;

const defaultCaller: StoreCaller = (call) => bounded(call);

export function copyPartKey(attemptId: string, generation: string, index: number): string {
  return recordKey(copyPartsPrefix, `${attemptId}.${generation}.${index}`);
}

export function partKeys(attemptId: string, parts: CopyParts | null): string[] {
  if (!parts) return [];
  return Array.from({ length: parts.count }, (_, i) => copyPartKey(attemptId, parts.generation, i));
}

/** The parts a stored head names, or null for a copy stored whole (or anything else). */
export function headParts(text: string | null): (CopyParts & { attemptId: string }) | null {
  if (text === null || !text.includes('"parts"')) return null;
  try {
    const v = JSON.parse(text) as Partial<Head> | null;
    const p = v?.parts;
    if (
      typeof v?.attemptId !== "string" ||
      typeof p !== "object" ||
      p === null ||
      typeof p.generation !== "string" ||
      !Number.isInteger(p.count) ||
      p.count < 1
    )
      return null;
    return { attemptId: v.attemptId, generation: p.generation, count: p.count };
  } catch {
    return null;
  }
}

function split(text: string): string[] {
  const parts: string[] = [];
  for (let at = 0; at < text.length;) {
    let end = Math.min(text.length, at + partUnits);
    // Never between the two halves of a surrogate pair.
    const last = text.charCodeAt(end - 1);
    if (end < text.length && last >= 0xd800 && last <= 0xdbff) end -= 1;
    parts.push(text.slice(at, end));
    at = end;
  }
  return parts;
}

let generations = 0;
function newGeneration(): string {
  generations += 1;
  return `${Date.now().toString(36)}${generations.toString(36)}`;
}

/**
 * The copy's text, joined from its parts when the head names some. A part that cannot be read
 * fails the read; a part that is missing reads as a damaged copy (its text then fails to parse).
 */
export async function readCopy(
  store: AnswerStore,
  key: string,
  call: StoreCaller = defaultCaller,
): Promise<StoreOutcome<{ text: string | null; parts: CopyParts | null }>> {
  const head = await call(() => store.get(key));
  if (!head.ok) return { ok: false };
  const parts = headParts(head.value);
  if (!parts) return { ok: true, value: { text: head.value, parts: null } };
  let text = "";
  for (const partKey of partKeys(parts.attemptId, parts)) {
    const part = await call(() => store.get(partKey));
    if (!part.ok) return { ok: false };
    if (part.value === null) return { ok: true, value: { text: "", parts } };
    text += part.value;
  }
  return { ok: true, value: { text, parts } };
}

/**
 * Writes the copy (null removes it) and answers the parts its head now names. `previous` are the
 * parts the stored head named before, removed once they are no longer named.
 */
export async function writeCopy(
  store: AnswerStore,
  key: string,
  owner: { attemptId: string; schoolId: string; membershipId: string | null },
  text: string | null,
  previous: CopyParts | null,
  call: StoreCaller = defaultCaller,
): Promise<StoreOutcome<CopyParts | null>> {
  let value = text;
  let parts: CopyParts | null = null;
  if (text !== null && text.length > partUnits) {
    const pieces = split(text);
    parts = { generation: newGeneration(), count: pieces.length };
    const keys = partKeys(owner.attemptId, parts);
    for (const [i, piece] of pieces.entries()) {
      if (!(await call(() => store.set(keys[i]!, piece))).ok) {
        await removeAll(store, keys.slice(0, i + 1), call);
        return { ok: false };
      }
    }
    const head: Head = { attemptId: owner.attemptId, schoolId: owner.schoolId, parts };
    if (owner.membershipId !== null) head.membershipId = owner.membershipId;
    value = JSON.stringify(head);
  }
  const written = await call(() => (value === null ? store.remove(key) : store.set(key, value)));
  if (!written.ok) {
    await removeAll(store, partKeys(owner.attemptId, parts), call);
    return { ok: false };
  }
  await removeAll(store, partKeys(owner.attemptId, previous), call);
  return { ok: true, value: parts };
}

/** Removes the copy and every part its stored head names. */
export async function removeCopy(
  store: AnswerStore,
  key: string,
  call: StoreCaller = defaultCaller,
): Promise<boolean> {
  const head = await call(() => store.get(key));
  if (!head.ok) return false;
  const parts = headParts(head.value);
  if (!(await call(() => store.remove(key))).ok) return false;
  return removeAll(store, partKeys(parts?.attemptId ?? "", parts), call);
}

async function removeAll(store: AnswerStore, keys: string[], call: StoreCaller): Promise<boolean> {
  let ok = true;
  for (const key of keys) ok = (await call(() => store.remove(key))).ok && ok;
  return ok;
}
