import type { Result } from "../../core/result";
import type { Answer } from "../../shared/model/types";
import { backoffDelay } from "../sync/backoff";
import type { CopyLedger, StoreCaller } from "../sync/copyStore";
import { newLedger } from "../sync/copyStore";
import { answersEqual } from "../../shared/model/answers";
import type { ConflictSet, DetectInput } from "../sync/conflicts";
import { adoptedState, conflictScope, detectConflicts } from "../sync/conflicts";
import * as Q from "../sync/queue";
import type { AnswerQueue } from "../sync/queue";
import type { AnswerStore } from "../sync/store";
import { bounded, storeTimeoutMs } from "../sync/store";
import { remainingMs } from "./clock";
import { SentLog } from "./sentLog";
import type { NotKeptAnswer } from "../sync/paperMap";
import { realign } from "./realign";
import type { SessionSnapshot } from "./snapshot";
import { buildSnapshot } from "./snapshot";
import type { AttemptRecord, AttemptView, Receipt } from "../../core/service";
import { readAttemptView } from "../../core/service";
import { parseTime } from "../../core/i18n/dates";
import type { AttemptGateway } from "../sync/gateway";

export interface SessionDeps {
  gateway: AttemptGateway;
  store: AnswerStore;
  schoolId: string;
  membershipId?: string | null;
  now: () => number;
  isActive?: () => boolean;
  random?: () => number;
  storeTimeoutMs?: number;
  /**
   * The sign-in the test's paper is kept on this device for, so that it can go on after a
   * restart while the service is out of reach; without it (or when it answers null) no paper is
   * kept.
   */
  paperOwner?: () => Promise<string | null>;
}

export type GrantSource = "start" | "takeover";
export type Listener = (snapshot: SessionSnapshot) => void;

export const persistRetryMs = 1000;
export const maxBackoffMs = 30000;

export function otherWriterSince(
  classTest: boolean,
  base: { writerEpoch?: number; revision?: number },
  server: AttemptRecord,
): boolean {
  if (!classTest || base.writerEpoch === undefined || base.writerEpoch === server.writerEpoch)
    return false;
  return base.revision === undefined || server.revision >= base.revision + 2;
}

// A retry time further ahead than its longest wait means the clock was set back: it is due now.
export function due(now: number, at: number, longestWait: number): boolean {
  return now >= at || at - now > longestWait;
}

/**
 * What one open attempt holds, and the small steps every part of the session shares. The parts
 * (staging, the send loop, the device copy, conflicts, the lease, closing) are functions over
 * this state; `AttemptSession` is the face the screens use.
 */
export abstract class SessionCore {
  view: AttemptView;
  answers: Answer[];
  marked: Set<number>;
  queue: AnswerQueue;
  offsetMs = 0;
  receipt: Receipt | null = null;
  conflicts: ConflictSet | null = null;
  writerGranted: boolean;
  persistenceError = false;
  pointerPersistenceError = false;
  grantToPersist: { view: AttemptView; source: GrantSource } | null = null;
  failures = 0;
  retryAt = 0;
  // A save sent before this session opened, by one since restarted, may still land unseen. Once a
  // save of this session is accepted (or it takes over), the service refuses any such save for
  // its older expected revision (or epoch); until then the status does not say saved.
  earlierSavesFenced = false;
  // Why the service refused each answer set aside, for the student's notice.
  refusalCodes = new Map<number, string>();
  // The parts of the device copy in the store, when it is too long for one value.
  copyLedger: CopyLedger = newLedger();

  readonly listeners = new Set<Listener>();
  running: Promise<void> | null = null;
  flushAgain = false;
  disposed = false;
  // Bumped whenever the view or lease changes under a running save, so its late answer is not trusted.
  generation = 0;
  persistRetryAt = 0;
  // The paper moved under the copy on the device: its positions name questions no longer there.
  copyStale = false;
  readOnlyCheckAt: number | null = null;
  readOnlyMisses = 0;
  // A submit that got no answer may have handed the test in all the same: until a read tells,
  // the tick asks (null when there is nothing to find out).
  submitCheckAt: number | null = null;
  submitCheckMisses = 0;
  lastTickAt: number | null = null;
  // The furthest the service's clock is known to have reached.
  serviceFloor = -Infinity;
  clockStale = false;
  readonly sent = new SentLog();
  // Items with keystrokes not yet committed, each with the answer the student last gave before them.
  readonly typing = new Map<number, Answer>();
  // Drafts held back: typed and not committed on a question whose conflict is open, or when the
  // lease was lost. They stay on screen but are neither committed nor sent; the student's choice
  // (resolving the conflict, or taking the test over) ends them.
  readonly heldDrafts = new Map<number, Answer>();
  // Answers to questions the paper no longer has, shown until the student has seen them.
  notKept: NotKeptAnswer[] = [];
  readonly membershipId: string | null;

  protected constructor(
    readonly deps: SessionDeps,
    view: AttemptView,
  ) {
    this.membershipId = deps.membershipId ?? null;
    this.view = view;
    this.queue = Q.newQueue(view.attempt.revision);
    this.answers = view.attempt.items.map((_, i) => view.attempt.answers[i] ?? null);
    this.marked = new Set(view.attempt.countMarked);
    this.writerGranted = view.attempt.purpose !== "assignment";
    this.takeClock(view);
  }

  // The send loop; the parts that end in a save start it through here.
  abstract flush(): Promise<void>;

  get attemptId(): string {
    return this.view.attempt.id;
  }
  get isClassTest(): boolean {
    return this.view.attempt.purpose === "assignment";
  }
  get inProgress(): boolean {
    return this.view.attempt.state === "in_progress";
  }
  get active(): boolean {
    return !this.disposed && (this.deps.isActive?.() ?? true);
  }

  // The service said the attempt is closed, but neither the receipt nor the closed attempt could
  // be read yet: answering stops at once and the reload is tried again until it gets through.
  get closing(): boolean {
    return this.inProgress && !this.receipt && this.queue.failure === "attempt_closed";
  }

  snapshot(): SessionSnapshot {
    return buildSnapshot(this);
  }

  notify(): void {
    if (!this.active || this.listeners.size === 0) return;
    const snap = this.snapshot();
    for (const l of [...this.listeners]) l(snap);
  }

  // The service's time never runs back: a computer clock set back, by however little, shows no
  // more time than the last reading of the service's clock (and the time seen passing) allows.
  serverNow(): number {
    this.serviceFloor = Math.max(this.serviceFloor, this.deps.now() + this.offsetMs);
    return this.serviceFloor;
  }

  remaining(): number | null {
    return remainingMs(this.view.attempt.expiresAt, this.serverNow(), 0);
  }

  adopt(view: AttemptView, writerEpoch: number = view.attempt.writerEpoch): void {
    const attempt: AttemptRecord = { ...view.attempt, writerEpoch };
    this.view = { ...view, attempt };
    const state = adoptedState(attempt, this.queue, this.conflicts);
    this.answers = state.answers;
    for (const [i, draft] of this.heldDrafts) if (i < this.answers.length) this.answers[i] = draft;
    this.marked = new Set(state.marked);
  }

  // Conflicts are between answers the student gave: a draft counts as the answer given before
  // it, and when the service changed that question the draft is held back on screen while the
  // student chooses, instead of being committed or offered as this device's answer.
  detect(input: Omit<DetectInput, "queue">): ConflictSet | null {
    let queue = this.queue;
    if (this.typing.size > 0) {
      const pending = new Map(queue.pending);
      for (const [i, given] of this.typing) pending.set(i, given);
      queue = { ...queue, pending };
    }
    const conflicts = detectConflicts({ ...input, queue });
    for (const c of conflicts?.answers ?? [])
      if (this.typing.has(c.itemIndex)) this.holdDraft(c.itemIndex);
    return conflicts;
  }

  // The draft leaves the queue (what is sent goes back to the answer given before it) and stays
  // on screen.
  holdDraft(index: number): void {
    const given = this.typing.get(index);
    if (given === undefined) return;
    this.heldDrafts.set(index, this.answers[index] ?? null);
    this.typing.delete(index);
    const pending = new Map(this.queue.pending);
    if (answersEqual(given, this.view.attempt.answers[index] ?? null)) pending.delete(index);
    else pending.set(index, given);
    // A keystroke out in a batch is not put back if the batch fails.
    const inFlight = this.queue.inFlight?.filter((a) => a.itemIndex !== index) ?? null;
    this.queue = { ...this.queue, pending, inFlight };
  }

  storeCall<T>(call: () => Promise<T>) {
    return bounded(call, this.deps.storeTimeoutMs ?? storeTimeoutMs);
  }

  readonly caller: StoreCaller = (call) => this.storeCall(call);

  takeClock(view: AttemptView): void {
    const server = parseTime(view.serverTime);
    if (server === null) return;
    this.offsetMs = server - this.deps.now();
    // A reading of the service's clock replaces whatever a jumped computer clock suggested.
    this.serviceFloor = server;
    // A jump before the next tick is measured from here, not missed.
    this.lastTickAt = this.deps.now();
  }

  countFailure(): void {
    this.failures += 1;
    this.retryAt = this.deps.now() + backoffDelay(this.failures, this.deps.random);
  }

  dropGrant(): void {
    this.writerGranted = false;
    this.grantToPersist = null;
  }

  async reread(): Promise<Result<AttemptView>> {
    const res = await this.deps.gateway.get(this.deps.schoolId, this.attemptId);
    return res.ok ? readAttemptView(res.value) : res;
  }

  // Takes a re-read that is still in progress: conflicts against it, then adopt with the local epoch.
  // True when the paper moved, so the device copy must be written again to follow it.
  takeReread(view: AttemptView): boolean {
    const moved = realign(this, view);
    this.takeClock(view);
    this.conflicts = this.detect({
      server: view.attempt,
      baseAnswers: this.view.attempt.answers,
      baseMarked: this.view.attempt.countMarked,
      scope: conflictScope(this.conflicts),
      own: this.sent.view(),
      onlyWriter: this.soleWriterOf(view),
      otherWriter: this.otherWriterIn(view),
    });
    this.adopt(view, this.view.attempt.writerEpoch);
    return moved;
  }

  // Holding the lease under the epoch the service still names, this device is the only one that
  // can have written since: whatever it did not expect there is its own earlier save landing
  // late (from before a restart, or with its acknowledgement lost), never another writer's.
  soleWriterOf(view: AttemptView): boolean {
    return (
      this.isClassTest &&
      this.writerGranted &&
      view.attempt.writerEpoch === this.view.attempt.writerEpoch
    );
  }

  // A class test read under an epoch this device does not hold, another device having taken it
  // over, with room since the base for a send of this device's to land and then be written over.
  otherWriterIn(view: AttemptView): boolean {
    return otherWriterSince(this.isClassTest, this.view.attempt, view.attempt);
  }

  canEdit(index: number): boolean {
    return (
      this.active &&
      this.inProgress &&
      this.writerGranted &&
      !this.closing &&
      Number.isInteger(index) &&
      index >= 0 &&
      index < this.view.attempt.items.length
    );
  }

  canSave(): boolean {
    return this.active && !this.conflicts && this.writerGranted && this.inProgress;
  }

  // Refused answers and a stale device copy both keep the test from being handed in as if saved.
  readyToSubmit(): boolean {
    return Q.saveStatus(this.queue) === "saved" && this.queue.rejected.size === 0;
  }
}
