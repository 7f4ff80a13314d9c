import { answersEqual } from "../../shared/model/answers";
import type { Answer } from "../../shared/model/types";
import type { ConflictSet, DetectInput } from "../sync/conflicts";
import { adoptedState, detectConflicts } from "../sync/conflicts";
import * as Q from "../sync/queue";
import type { AnswerQueue } from "../sync/queue";
import type { NotKeptAnswer } from "../sync/paperMap";
import type { AttemptRecord, AttemptView } from "../../core/service";

// What the device holds of one attempt's answers, as one value: every step here takes it and
// gives the next one, and never waits, stores, sends or reads a clock. The session keeps the
// current value and runs the waits around it.
export interface Held {
  // The service's view as last adopted: the base each later read is compared with.
  readonly view: AttemptView;
  // What the screen shows: the view with the device's own answers over it.
  readonly answers: readonly Answer[];
  readonly marked: ReadonlySet<number>;
  readonly queue: AnswerQueue;
  readonly conflicts: ConflictSet | null;
  // Items with keystrokes not yet committed, each with the answer the student last gave before them.
  readonly typing: ReadonlyMap<number, Answer>;
  // Drafts held back: typed and not committed on a question whose conflict is open, or when the
  // lease was lost. They stay on screen but are neither committed nor sent; the student's choice
  // (resolving the conflict, or taking the test over) ends them.
  readonly heldDrafts: ReadonlyMap<number, Answer>;
  // Why the service refused each answer set aside, for the student's notice.
  readonly refusalCodes: ReadonlyMap<number, string>;
  // Answers to questions the paper no longer has, shown until the student has seen them.
  readonly notKept: readonly NotKeptAnswer[];
}

export function heldFrom(view: AttemptView): Held {
  const attempt = view.attempt;
  return {
    view,
    answers: attempt.items.map((_, i) => attempt.answers[i] ?? null),
    marked: new Set(attempt.countMarked),
    queue: Q.newQueue(attempt.revision),
    conflicts: null,
    typing: new Map(),
    heldDrafts: new Map(),
    refusalCodes: new Map(),
    notKept: [],
  };
}

// The view becomes the base, and the screen shows it under what the device still has to send
// and the drafts held back.
export function adopt(h: Held, view: AttemptView, writerEpoch = view.attempt.writerEpoch): Held {
  const attempt = { ...view.attempt, writerEpoch };
  const state = adoptedState(attempt, h.queue, h.conflicts);
  const answers = state.answers;
  for (const [i, draft] of h.heldDrafts) if (i < answers.length) answers[i] = draft;
  return { ...h, view: { ...view, attempt }, answers, marked: new Set(state.marked) };
}

// An attempt read closed: the screen shows what the service kept, and nothing is held back.
export function closedWith(h: Held, view: AttemptView): Held {
  const attempt = view.attempt;
  return {
    ...h,
    view,
    answers: attempt.items.map((_, i) => attempt.answers[i] ?? null),
    marked: new Set(attempt.countMarked),
    conflicts: null,
    heldDrafts: new Map(),
  };
}

// The draft leaves the queue (what is sent goes back to the answer given before it) and stays
// on screen.
export function holdDraft(h: Held, index: number): Held {
  const given = h.typing.get(index);
  if (given === undefined) return h;
  const heldDrafts = new Map(h.heldDrafts).set(index, h.answers[index] ?? null);
  const typing = new Map(h.typing);
  typing.delete(index);
  const pending = new Map(h.queue.pending);
  if (answersEqual(given, h.view.attempt.answers[index] ?? null)) pending.delete(index);
  else pending.set(index, given);
  // A keystroke out in a batch is not put back if the batch fails.
  const inFlight = h.queue.inFlight?.filter((a) => a.itemIndex !== index) ?? null;
  return { ...h, typing, heldDrafts, queue: { ...h.queue, pending, inFlight } };
}

// Conflicts are between answers the student gave: a draft counts as the answer given before
// it, and when the service changed that question the draft is held back on screen while the
// student chooses, instead of being committed or offered as this device's answer.
export function withConflicts(h: Held, input: Omit<DetectInput, "queue">): Held {
  let queue = h.queue;
  if (h.typing.size > 0) {
    const pending = new Map(queue.pending);
    for (const [i, given] of h.typing) pending.set(i, given);
    queue = { ...queue, pending };
  }
  const conflicts = detectConflicts({ ...input, queue });
  let next = h;
  for (const c of conflicts?.answers ?? [])
    if (next.typing.has(c.itemIndex)) next = holdDraft(next, c.itemIndex);
  return { ...next, conflicts };
}

// Keystrokes not yet committed belong to the lease they were typed under: once it is lost the
// commit can no longer happen. Each draft is held on screen, and what would be sent goes back to
// the answer the student last gave. Null when there was no draft.
export function holdDrafts(h: Held): Held | null {
  if (h.typing.size === 0) return null;
  let next = h;
  for (const i of [...h.typing.keys()]) next = holdDraft(next, i);
  return adopt(next, next.view, next.view.attempt.writerEpoch);
}

// Taking the test over (or reopening it after another device did) starts from the answers given:
// drafts of the lost lease go, so a takeover never sends half-typed text. `held` tells what the
// service held for an item.
export function discardDrafts(
  h: Held,
  held: (index: number) => Answer = (i) => h.view.attempt.answers[i] ?? null,
): Held {
  const pending = new Map(h.queue.pending);
  for (const [i, given] of h.typing) {
    if (answersEqual(given, held(i))) pending.delete(i);
    else pending.set(i, given);
  }
  const next = { ...h, heldDrafts: new Map(), typing: new Map(), queue: { ...h.queue, pending } };
  return adopt(next, next.view, next.view.attempt.writerEpoch);
}

// Refused answers and a stale device copy both keep the test from being handed in as if saved.
export function readyToSubmit(h: Held): boolean {
  return Q.saveStatus(h.queue) === "saved" && h.queue.rejected.size === 0;
}

// Another device took the class test over since the base was read, and two writes or more landed
// since: a send of this device's with no reply may have landed and been written over.
export function otherWriterSince(
  classTest: boolean,
  base: { writerEpoch?: number; revision?: number },
  server: AttemptRecord,
): boolean {
  if (!classTest || base.writerEpoch === undefined || base.writerEpoch === server.writerEpoch)
    return false;
  return base.revision === undefined || server.revision >= base.revision + 2;
}
