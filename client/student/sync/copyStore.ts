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

function split(text: string, units: number): string[] {
  const parts: string[] = [];
  for (let at = 0; at < text.length;) {
    let end = Math.min(text.length, at + units);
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
 * What one session knows of the parts in the store. A head write that timed out may still land
 * (the host runs store calls in order), so the parts it names are kept, beside those of the head
 * before it, until a head known to be current names others.
 */
export interface CopyLedger {
  // The parts the head last known to be current names (null: stored whole, or no copy).
  current: CopyParts | null;
  // Parts a head of unknown outcome may name, and unnamed parts whose removal did not go through.
  loose: CopyParts[];
  // Generations whose parts are being written now: never taken for leftovers meanwhile.
  writing: Set<string>;
  // Writes are numbered as asked for; heads go out in that order, so an older copy never lands
  // over a newer one. `headed`: the newest whose head went out; `landed`: the newest that landed.
  asked: number;
  headed: number;
  landed: number;
  // How the write whose head went out last ends; an older one overtaken by it ends the same.
  headedDone: Promise<boolean>;
  // Writes asked for and not finished yet.
  busy: number;
  // A collection of unnamed parts did not go through: parts the ledger cannot name may remain.
  orphans: boolean;
}

export function newLedger(current: CopyParts | null = null): CopyLedger {
  return {
    current,
    loose: [],
    writing: new Set(),
    asked: 0,
    headed: 0,
    landed: 0,
    headedDone: Promise.resolve(true),
    busy: 0,
    orphans: false,
  };
}

// With this many part sets of unknown standing, no new one is written until the store answers.
export const maxLooseParts = 3;

/**
 * Writes the copy (null removes it); false when it was not written, or when it is not known to
 * be. `wanted` is asked right before the head of a copy in parts goes out: a session that has
 * gone meanwhile writes no head, so a session opened after it never meets a head it cannot read.
 */
export async function writeCopy(
  store: AnswerStore,
  key: string,
  owner: { attemptId: string; schoolId: string; membershipId: string | null },
  text: string | null,
  ledger: CopyLedger,
  call: StoreCaller = defaultCaller,
  wanted: () => boolean = () => true,
  // The copy's place in the order its texts were made: a write tried again keeps its own.
  version: number = ++ledger.asked,
): Promise<boolean> {
  ledger.asked = Math.max(ledger.asked, version);
  ledger.busy += 1;
  let settle: (written: boolean) => void = () => {};
  const done = new Promise<boolean>((resolve) => (settle = resolve));
  let parts: CopyParts | null = null;
  let result = false;
  try {
    result = await write();
    return result;
  } finally {
    const written = parts as CopyParts | null;
    if (written) ledger.writing.delete(written.generation);
    ledger.busy -= 1;
    settle(result);
  }

  async function write(): Promise<boolean> {
    const id = owner.attemptId;
    if (ledger.loose.length > 0) await settleLedger(store, key, id, ledger, call);
    let value = text;
    const units = Math.min(partUnits, store.valueUnits ?? partUnits);
    if (text !== null && text.length > units) {
      if (ledger.loose.length >= maxLooseParts) return false;
      const pieces = split(text, units);
      parts = { generation: newGeneration(), count: pieces.length };
      ledger.writing.add(parts.generation);
      const keys = partKeys(id, parts);
      for (const [i, piece] of pieces.entries()) {
        if (!(await call(() => store.set(keys[i]!, piece))).ok) {
          // No head names them: removed after them, in order, whatever became of the set.
          ledger.writing.delete(parts.generation);
          await discard(store, id, parts, ledger, call);
          return false;
        }
      }
      if (!wanted() || version < ledger.headed) {
        ledger.writing.delete(parts.generation);
        const newer = version < ledger.headed ? ledger.headedDone : null;
        await discard(store, id, parts, ledger, call);
        return newer ? newer : false;
      }
      const head: Head = { attemptId: id, schoolId: owner.schoolId, parts };
      if (owner.membershipId !== null) head.membershipId = owner.membershipId;
      value = JSON.stringify(head);
    } else if (version < ledger.headed) {
      // A newer copy has gone out meanwhile: this one is written when that one is.
      return ledger.headedDone;
    }
    ledger.headed = version;
    ledger.headedDone = done;
    const written = await call(() => (value === null ? store.remove(key) : store.set(key, value)));
    if (parts) ledger.writing.delete(parts.generation);
    if (written.ok) {
      if (version < ledger.landed) {
        if (parts) await discard(store, id, parts, ledger, call);
        return ledger.headedDone;
      }
      ledger.landed = version;
      const replaced = [ledger.current, ...ledger.loose];
      ledger.current = parts;
      ledger.loose = [];
      for (const old of replaced) if (old) await discard(store, id, old, ledger, call);
      // Collected again once a head has landed with no other write under way: the head read
      // then names every part that is anyone's.
      if (
        ledger.orphans &&
        ledger.loose.length === 0 &&
        ledger.writing.size === 0 &&
        ledger.busy === 1
      )
        ledger.orphans = !(await collectOrphans(store, key, id, call));
      return true;
    }
    if (parts) {
      // A refused set leaves the old head; one that timed out may still land.
      if (written.unknown) ledger.loose.push(parts);
      else await discard(store, id, parts, ledger, call);
    }
    return false;
  }
}

// Once the store answers a read of the head, every earlier write has landed or failed: the head
// read is current, and the parts it does not name are nobody's (those being written aside).
async function settleLedger(
  store: AnswerStore,
  key: string,
  attemptId: string,
  ledger: CopyLedger,
  call: StoreCaller,
): Promise<void> {
  const head = await call(() => store.get(key));
  if (!head.ok) return;
  const named = headParts(head.value);
  if (named && ledger.writing.has(named.generation)) return;
  const all = [ledger.current, ...ledger.loose];
  ledger.current = all.find((p) => p && named && p.generation === named.generation) ?? null;
  ledger.loose = [];
  for (const p of all)
    if (p && p !== ledger.current) await discard(store, attemptId, p, ledger, call);
}

/**
 * Between writes: removes again the parts whose removal the store refused, and looks again for
 * unnamed parts where a collection did not go through. A session that writes no more copies (its
 * lease given up) still leaves none behind.
 */
export async function tidyCopy(
  store: AnswerStore,
  key: string,
  attemptId: string,
  ledger: CopyLedger,
  call: StoreCaller = defaultCaller,
): Promise<void> {
  const idle = () => ledger.busy === 0 && ledger.writing.size === 0;
  if (!idle()) return;
  if (ledger.loose.length > 0) await settleLedger(store, key, attemptId, ledger, call);
  if (ledger.orphans && ledger.loose.length === 0 && idle())
    ledger.orphans = !(await collectOrphans(store, key, attemptId, call));
}

async function discard(
  store: AnswerStore,
  attemptId: string,
  parts: CopyParts,
  ledger: CopyLedger,
  call: StoreCaller,
): Promise<void> {
  if (ledger.writing.has(parts.generation)) return;
  if (!(await removeAll(store, partKeys(attemptId, parts), call))) ledger.loose.push(parts);
}

/**
 * Removes the copy and every part its stored head names; given the attempt, also the parts no
 * head names (and those the session's ledger still holds).
 */
export async function removeCopy(
  store: AnswerStore,
  key: string,
  call: StoreCaller = defaultCaller,
  attemptId?: string,
  ledger?: CopyLedger,
): Promise<boolean> {
  const head = await call(() => store.get(key));
  if (!head.ok) return false;
  const parts = headParts(head.value);
  if (!(await call(() => store.remove(key))).ok) return false;
  let ok = await removeAll(store, partKeys(parts?.attemptId ?? "", parts), call);
  if (attemptId === undefined) return ok;
  if (ledger) {
    const known = [ledger.current, ...ledger.loose];
    ledger.current = null;
    ledger.loose = [];
    for (const p of known)
      if (p && p.generation !== parts?.generation) await discard(store, attemptId, p, ledger, call);
    ok = ok && ledger.loose.length === 0;
  }
  return (await collectOrphans(store, key, attemptId, call)) && ok;
}

const partSuffix = /^[0-9a-z]+\.\d+$/;

/**
 * Removes the parts of an attempt that its stored head does not name: left by a write that was
 * cut short, or by a session that could not remove them. The head is read after the listing, so
 * a head that landed meanwhile is seen. Without a listing there is nothing to find.
 */
export async function collectOrphans(
  store: AnswerStore,
  key: string,
  attemptId: string,
  call: StoreCaller = defaultCaller,
): Promise<boolean> {
  const listing = store.keys?.bind(store);
  if (!listing) return true;
  const keys = await call(listing);
  if (!keys.ok) return false;
  const own = `${copyPartsPrefix}${attemptId}.`;
  const mine = keys.value.filter((k) => k.startsWith(own) && partSuffix.test(k.slice(own.length)));
  if (mine.length === 0) return true;
  const head = await call(() => store.get(key));
  if (!head.ok) return false;
  const named = new Set(partKeys(attemptId, headParts(head.value)));
  return removeAll(
    store,
    mine.filter((k) => !named.has(k)),
    call,
  );
}

async function removeAll(store: AnswerStore, keys: string[], call: StoreCaller): Promise<boolean> {
  let ok = true;
  for (const key of keys) ok = (await call(() => store.remove(key))).ok && ok;
  return ok;
}
