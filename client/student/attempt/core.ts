import type { Result } from "../../core/result";
import type { Answer } from "../../shared/model/types";
import { backoffDelay } from "../sync/backoff";
import type { CopyLedger, StoreCaller } from "../sync/copyStore";
import { newLedger } from "../sync/copyStore";
import type { ConflictSet } from "../sync/conflicts";
import { conflictScope } from "../sync/conflicts";
import type { AnswerQueue } from "../sync/queue";
import type { AnswerStore } from "../sync/store";
import { bounded, storeTimeoutMs } from "../sync/store";
import { remainingMs } from "./clock";
import { SentLog } from "./sentLog";
import type { NotKeptAnswer } from "../sync/paperMap";
import type { Held } from "./held";
import { adopt, heldFrom, otherWriterSince, readyToSubmit, withConflicts } from "./held";
import { realigned } from "./realign";
import type { TickTiming } from "./tickStep";
import { idleTiming } from "./tickStep";
import type { SessionSnapshot } from "./snapshot";
import { buildSnapshot } from "./snapshot";
import type { AttemptView, Receipt } from "../../core/service";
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

export interface Comparison {
  // After a refused count mark only answers are compared.
  withMarks: boolean;
  onlyWriter?: boolean;
}

export type GrantSource = "start" | "takeover";
export type Listener = (snapshot: SessionSnapshot) => void;

/**
 * One open attempt: what the device holds of its answers (`held`, a value the pure steps of
 * held.ts, staging.ts, realign.ts, conflictSteps.ts and saveStep.ts turn into the next one), and
 * the lease, clock, retry and store state around it. The parts that wait (the send loop, the
 * device copy, the lease, closing) run those steps and apply what they give; `AttemptSession` is
 * the face the screens use.
 */
export abstract class SessionCore {
  // What the device holds of the answers: replaced whole by each step over it (held.ts).
  held: Held;
  offsetMs = 0;
  receipt: Receipt | null = null;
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
  // The parts of the device copy in the store, when it is too long for one value.
  copyLedger: CopyLedger = newLedger();

  readonly listeners = new Set<Listener>();
  running: Promise<void> | null = null;
  flushAgain = false;
  disposed = false;
  // Bumped whenever the view or lease changes under a running save, so its late answer is not trusted.
  generation = 0;
  // The paper moved under the copy on the device: its positions name questions no longer there.
  copyStale = false;
  timing: TickTiming = idleTiming;
  // The furthest the service's clock is known to have reached.
  serviceFloor = -Infinity;
  readonly sent = new SentLog();
  readonly membershipId: string | null;

  protected constructor(
    readonly deps: SessionDeps,
    view: AttemptView,
  ) {
    this.membershipId = deps.membershipId ?? null;
    this.held = heldFrom(view);
    this.writerGranted = view.attempt.purpose !== "assignment";
    this.takeClock(view);
  }

  get view(): AttemptView {
    return this.held.view;
  }
  set view(view: AttemptView) {
    this.held = { ...this.held, view };
  }
  get queue(): AnswerQueue {
    return this.held.queue;
  }
  set queue(queue: AnswerQueue) {
    this.held = { ...this.held, queue };
  }
  get conflicts(): ConflictSet | null {
    return this.held.conflicts;
  }
  set conflicts(conflicts: ConflictSet | null) {
    this.held = { ...this.held, conflicts };
  }
  get answers(): readonly Answer[] {
    return this.held.answers;
  }
  get marked(): ReadonlySet<number> {
    return this.held.marked;
  }
  get typing(): ReadonlyMap<number, Answer> {
    return this.held.typing;
  }
  get heldDrafts(): ReadonlyMap<number, Answer> {
    return this.held.heldDrafts;
  }
  get refusalCodes(): ReadonlyMap<number, string> {
    return this.held.refusalCodes;
  }
  get notKept(): readonly NotKeptAnswer[] {
    return this.held.notKept;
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
    this.held = adopt(this.held, view, writerEpoch);
  }

  // A moved paper moves everything the session keeps by position, its log of sends too; a save
  // still out then answers for positions that are gone, so it is not trusted.
  realignTo(next: AttemptView): boolean {
    const moved = realigned(this.held, next);
    if (!moved) return false;
    this.generation += 1;
    this.sent.remap(moved.map);
    this.held = moved.held;
    this.copyStale = true;
    return true;
  }

  // Conflicts against a read, then the read adopted under `writerEpoch`.
  compareWith(read: AttemptView, how: Comparison, writerEpoch: number): void {
    this.held = adopt(
      withConflicts(this.held, {
        server: read.attempt,
        baseAnswers: this.view.attempt.answers,
        baseMarked: how.withMarks ? this.view.attempt.countMarked : null,
        scope: conflictScope(this.conflicts),
        own: this.sent.view(),
        onlyWriter: how.onlyWriter,
        otherWriter: this.otherWriterIn(read),
      }),
      read,
      writerEpoch,
    );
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
    this.timing = { ...this.timing, lastTickAt: this.deps.now() };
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
    const epoch = this.view.attempt.writerEpoch;
    const moved = this.realignTo(view);
    this.takeClock(view);
    this.compareWith(view, { withMarks: true, onlyWriter: this.soleWriterOf(view) }, epoch);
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

  readyToSubmit(): boolean {
    return readyToSubmit(this.held);
  }
}
