import {
  headFor,
  paperKey,
  paperPartKeys,
  paperText,
  parseHead,
  removeKeys,
  removePaper,
  writePaperParts,
  type PaperParts,
} from "../offline/paperCopy";
import type { SessionCore } from "./core";

// Keeps the stored paper of an open class test in step with the session: the questions once (and
// again when the paper changes), the head whenever the service's state of the attempt moves, and
// the clock's floor now and then. The head goes out before the device copy is written or removed,
// so a copy gone because everything was saved is never met beside a paper older than its saves.

interface Kept {
  signedIn: string | null | undefined;
  text: string | null;
  drawn: { items: unknown; questions: unknown } | null;
  parts: PaperParts | null;
  held: string;
  floorAt: number;
  chain: Promise<void>;
  // Which opening of the attempt in this page this session is; only the latest keeps the paper.
  ticket: number;
}

// The floor is written again after this much of the service's time, so a computer clock set
// back before a later restart gives back at most this much.
const floorStepMs = 60000;

const kept = new WeakMap<SessionCore, Kept>();
// A player replaced by another on the same attempt (the offline sitting by the player that takes
// over when the service returns) commits its last keystrokes as it goes; its paper, older than
// the newcomer's, must not land after the newcomer's.
const openings = new Map<string, number>();

function entry(s: SessionCore): Kept {
  let k = kept.get(s);
  if (!k) {
    k = {
      signedIn: undefined,
      text: null,
      drawn: null,
      parts: null,
      held: "",
      floorAt: -Infinity,
      chain: Promise.resolve(),
      ticket: (openings.get(s.attemptId) ?? 0) + 1,
    };
    openings.set(s.attemptId, k.ticket);
    kept.set(s, k);
  }
  return k;
}

/** Brings the stored paper up to date; one write at a time per session, in the order asked. */
export function keepPaper(s: SessionCore): Promise<void> {
  if (!s.deps.paperOwner || !s.isClassTest || !s.inProgress) return Promise.resolve();
  const k = entry(s);
  const run = k.chain.then(() => keepOnce(s, k));
  k.chain = run.catch(() => undefined);
  return k.chain;
}

async function keepOnce(s: SessionCore, k: Kept): Promise<void> {
  const latest = () => openings.get(s.attemptId) === k.ticket;
  if (!s.active || !s.inProgress || !latest()) return;
  if (k.signedIn === undefined) {
    try {
      k.signedIn = (await s.deps.paperOwner?.()) ?? null;
    } catch {
      k.signedIn = null;
    }
  }
  if (k.signedIn === null || !s.active || !latest()) return;
  const store = s.deps.store;
  const id = s.attemptId;
  const view = s.view;
  let replaced: PaperParts | null = null;
  let fresh = false;
  if (k.drawn?.items !== view.attempt.items || k.drawn.questions !== view.questions) {
    const text = paperText(view);
    if (text !== k.text || !k.parts) {
      // A paper an earlier run of this test left (before a restart) is replaced, parts and all.
      const earlier = k.parts ?? (await storedParts(s));
      const parts = await writePaperParts(store, id, text, s.caller);
      if (!parts) {
        // A head naming the old questions beside a changed paper would draw the wrong test.
        if (k.parts || earlier) await forget(s, k);
        return;
      }
      replaced = earlier;
      fresh = true;
      k.parts = parts;
      k.text = text;
      k.held = "";
    }
    k.drawn = { items: view.attempt.items, questions: view.questions };
  }
  const parts = k.parts;
  if (!parts) return;
  const a = view.attempt;
  const held = [a.state, a.revision, a.writerEpoch, a.expiresAt, parts.generation].join("|");
  const floor = s.serverNow();
  if (held === k.held && floor - k.floorAt < floorStepMs) return;
  const head = headFor(
    {
      signedIn: k.signedIn,
      schoolId: s.deps.schoolId,
      membershipId: s.membershipId,
      attemptId: id,
    },
    parts,
    view,
    { offsetMs: s.offsetMs, floorMs: floor },
  );
  if (!latest()) {
    // Parts no head will ever name.
    if (fresh) await removeKeys(store, paperPartKeys(id, parts), s.caller);
    return;
  }
  const written = await s.storeCall(() => store.set(paperKey(id), JSON.stringify(head)));
  if (!written.ok) {
    // Better no paper than one whose answers are older than what the service holds.
    await forget(s, k);
    return;
  }
  k.held = held;
  k.floorAt = floor;
  if (replaced) await removeKeys(store, paperPartKeys(id, replaced), s.caller);
}

async function storedParts(s: SessionCore): Promise<PaperParts | null> {
  const read = await s.storeCall(() => s.deps.store.get(paperKey(s.attemptId)));
  const head = read.ok ? parseHead(read.value) : null;
  return head?.attemptId === s.attemptId ? head.parts : null;
}

async function forget(s: SessionCore, k: Kept): Promise<void> {
  if (openings.get(s.attemptId) !== k.ticket) return;
  k.parts = null;
  k.text = null;
  k.drawn = null;
  k.held = "";
  await removePaper(s.deps.store, s.attemptId, s.caller);
}

/** At close: the paper goes with the attempt's other records. */
export async function dropPaper(s: SessionCore): Promise<boolean> {
  const k = kept.get(s);
  if (k) {
    await k.chain;
    k.parts = null;
    k.text = null;
    k.drawn = null;
    k.held = "";
  }
  return removePaper(s.deps.store, s.attemptId, s.caller);
}
