import type { Result } from "../../core/result";
import { fail as failResult, ok } from "../../core/result";
import { answersEqual } from "../../shared/model/answers";
import { checkMarkedSet } from "../../shared/model/choiceGroups";
import type { MarkedSetProblem } from "../../shared/model/choiceGroups";
import type { Answer } from "../../shared/model/types";
import { backoffDelay } from "../sync/backoff";
import type { ConflictScope, ConflictSet, OwnSends } from "../sync/conflicts";
import { adoptedState, conflictScope, detectConflicts } from "../sync/conflicts";
import { buildDeviceCopy, copyApplies, deviceCopyKey, parseDeviceCopy } from "../sync/deviceCopy";
import type { DeviceCopy } from "../sync/deviceCopy";
import * as Q from "../sync/queue";
import type { AnswerQueue, FailureKind } from "../sync/queue";
import type { AnswerStore } from "../sync/store";
import { bounded, storeTimeoutMs } from "../sync/store";
import type {
  AttemptGateway,
  AttemptRecord,
  AttemptView,
  Receipt,
  SaveRequest,
} from "../sync/wire";
import { parseAck, parseReceipt, parseSubmitted, parseTime, parseView } from "../sync/wire";
import { remainingMs } from "./clock";
import { grantFor, grantMatches, openAttemptKey, writerGrantKey } from "./records";
import type { SessionSnapshot } from "./snapshot";
import { buildSnapshot } from "./snapshot";

export interface SessionDeps {
  gateway: AttemptGateway;
  store: AnswerStore;
  schoolId: string;
  membershipId?: string | null;
  now: () => number;
  isActive?: () => boolean;
  random?: () => number;
  storeTimeoutMs?: number;
}

export type GrantSource = "start" | "takeover";
export type ResolveChoice = "server" | "device";

export type DeadlineOutcome =
  | { state: "closed"; receipt: Receipt | null }
  | { state: "open"; remainingMs: number | null }
  | { state: "unreachable" };

export type Listener = (snapshot: SessionSnapshot) => void;

const persistRetryMs = 1000;
// How often a player without the lease asks whether the device holding it has handed the test in.
const readOnlyCheckMs = 30000;
const maxBackoffMs = 30000;
// The player ticks once a second; a clock that moved much further between ticks was changed.
const clockJumpMs = 120000;

// A retry time further ahead than its longest wait means the clock was set back: it is due now.
function due(now: number, at: number, longestWait: number): boolean {
  return now >= at || at - now > longestWait;
}

export class AttemptSession {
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

  private listeners = new Set<Listener>();
  private running: Promise<void> | null = null;
  private flushAgain = false;
  private disposed = false;
  // Bumped whenever the view or lease changes under a running save, so its late answer is not trusted.
  private generation = 0;
  private persistRetryAt = 0;
  private readOnlyCheckAt: number | null = null;
  private readOnlyMisses = 0;
  // A submit that got no answer may have handed the test in all the same: until a read tells,
  // the tick asks (null when there is nothing to find out).
  private submitCheckAt: number | null = null;
  private submitCheckMisses = 0;
  private lastTickAt: number | null = null;
  private clockStale = false;
  private ownAnswers = new Map<number, Answer[]>();
  // Why the service refused each answer set aside, for the student's notice.
  refusalCodes = new Map<number, string>();
  private ownMarks = new Map<number, boolean[]>();
  // Items with keystrokes not yet committed, each with the answer the student last gave before them.
  private typing = new Map<number, Answer>();
  private readonly membershipId: string | null;

  private constructor(
    private readonly deps: SessionDeps,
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

  static async open(deps: SessionDeps, input: unknown): Promise<Result<AttemptSession>> {
    const parsed = parseView(input);
    if (!parsed.ok) return parsed;
    const session = new AttemptSession(deps, parsed.value);
    const opened = await session.start();
    return opened ? ok(session) : failResult("INTERNAL_ERROR", null);
  }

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

  subscribe(listener: Listener): () => void {
    if (!this.active) return () => {};
    this.listeners.add(listener);
    listener(this.snapshot());
    return () => this.listeners.delete(listener);
  }

  dispose(): void {
    this.disposed = true;
    this.listeners.clear();
  }

  snapshot(): SessionSnapshot {
    return buildSnapshot(this);
  }

  remaining(): number | null {
    return remainingMs(this.view.attempt.expiresAt, this.deps.now(), this.offsetMs);
  }

  unsentCount(): number {
    return Q.unsentCount(this.queue);
  }

  stageAnswer(index: number, answer: Answer): void {
    if (!this.canEdit(index)) return;
    if (!this.typing.has(index)) this.typing.set(index, this.answers[index] ?? null);
    this.refusalCodes.delete(index);
    this.answers[index] = answer;
    this.queue = Q.stageAnswer(this.queue, index, answer);
    const conflict = this.conflicts?.answers.find((c) => c.itemIndex === index);
    if (conflict && this.conflicts) {
      this.conflicts = {
        ...this.conflicts,
        answers: this.conflicts.answers.map((c) =>
          c === conflict ? { ...c, deviceAnswer: answer } : c,
        ),
      };
    }
    this.notify();
  }

  // A commit acts when the queue already holds the item or the answer differs from the service's.
  async answer(index: number, answer: Answer): Promise<boolean> {
    if (!this.canEdit(index)) return false;
    this.typing.delete(index);
    const held = Q.localAnswers(this.queue).has(index);
    if (!held && answersEqual(answer, this.view.attempt.answers[index] ?? null)) return false;
    this.stageAnswer(index, answer);
    this.typing.delete(index);
    const written = await this.persistSafely();
    if (this.active) this.notify();
    return written;
  }

  async markCounted(index: number, counted: boolean): Promise<MarkedSetProblem | null> {
    if (!this.canEdit(index)) return null;
    const next = new Set(this.marked);
    if (counted) next.add(index);
    else next.delete(index);
    const problem = checkMarkedSet(this.view.attempt.choiceGroups, next);
    if (problem) return problem;
    this.marked = next;
    this.queue = Q.stageMark(this.queue, index, counted);
    this.notify();
    await this.persistSafely();
    if (this.active) this.notify();
    return null;
  }

  flush(): Promise<void> {
    if (!this.canSave()) return this.running ?? Promise.resolve();
    if (this.running) {
      this.flushAgain = true;
      return this.running;
    }
    const run = (async () => {
      do {
        this.flushAgain = false;
        await this.saveCycle();
      } while (this.flushAgain && this.canSave());
    })();
    this.running = run.finally(() => {
      if (this.running === guarded) this.running = null;
    });
    const guarded = this.running;
    return guarded;
  }

  async retryIfDue(): Promise<void> {
    if (!this.active) return;
    const now = this.deps.now();
    const jumped =
      this.lastTickAt !== null &&
      (now < this.lastTickAt - clockJumpMs || now > this.lastTickAt + clockJumpMs);
    this.lastTickAt = now;
    if (jumped) this.clockStale = true;
    if (this.clockStale && this.inProgress && due(now, this.retryAt, maxBackoffMs))
      await this.resyncClock();
    if (!this.active) return;
    if (this.persistenceError && due(now, this.persistRetryAt, persistRetryMs) && this.inProgress) {
      if (!(await this.persistSafely())) this.persistRetryAt = this.deps.now() + persistRetryMs;
      if (!this.active) return;
      this.notify();
    }
    if (this.closing && due(now, this.retryAt, maxBackoffMs)) {
      await this.closedReload();
      if (this.active) this.notify();
      return;
    }
    if (await this.closedWhileReadOnly(now)) return;
    if (await this.closedBySubmit(now)) return;
    const status = this.snapshot().status;
    if ((status === "unsaved" || status === "offline") && due(now, this.retryAt, maxBackoffMs))
      await this.flush();
  }

  // Without the lease nothing is sent, so nothing would tell this player that the device holding
  // the test handed it in: it asks now and then, and a closed attempt leads to the receipt.
  private async closedWhileReadOnly(now: number): Promise<boolean> {
    if (!this.isClassTest || !this.inProgress || this.writerGranted || this.closing) {
      this.readOnlyCheckAt = null;
      return false;
    }
    if (this.readOnlyCheckAt === null) this.readOnlyCheckAt = now + readOnlyCheckMs;
    if (!due(now, this.readOnlyCheckAt, readOnlyCheckMs)) return false;
    this.readOnlyCheckAt = now + readOnlyCheckMs;
    const read = await this.reread();
    if (!this.active) return false;
    if (read.ok && read.value.attempt.state === "in_progress") {
      this.readOnlyMisses = 0;
      return false;
    }
    if (read.ok) await this.closedReload();
    if (!this.active) return false;
    // A read that failed, or a closed attempt not yet reloaded, is asked again soon.
    if (this.inProgress) {
      this.readOnlyMisses += 1;
      this.readOnlyCheckAt = this.deps.now() + backoffDelay(this.readOnlyMisses, this.deps.random);
      return false;
    }
    this.notify();
    return true;
  }

  // Nothing else would tell a player with nothing left to send that its lost submit landed.
  private async closedBySubmit(now: number): Promise<boolean> {
    if (this.submitCheckAt === null) return false;
    if (!this.inProgress || this.closing) {
      this.submitCheckAt = null;
      return false;
    }
    if (!due(now, this.submitCheckAt, maxBackoffMs)) return false;
    const read = await this.reread();
    if (!this.active) return false;
    if (!read.ok) {
      this.submitCheckMisses += 1;
      this.submitCheckAt = this.deps.now() + backoffDelay(this.submitCheckMisses, this.deps.random);
      return false;
    }
    this.submitCheckAt = null;
    this.submitCheckMisses = 0;
    if (read.value.attempt.state === "in_progress") return false;
    // Closed: answering stops now, and the closing retries reach the receipt if this reload fails.
    this.queue = Q.fail(this.queue, "attempt_closed");
    await this.closedReload();
    if (this.active) this.notify();
    return true;
  }

  // The computer's clock moved by more than a tick can explain (set by hand, or the computer
  // slept): the offset to the service's clock is taken again, so the countdown stays true.
  private async resyncClock(): Promise<void> {
    const read = await this.reread();
    if (!this.active) return;
    // Tried again on a later tick until the service answers.
    if (!read.ok) return this.countFailure();
    this.clockStale = false;
    this.takeClock(read.value);
    if (read.value.attempt.state !== "in_progress") await this.closedReload();
    if (this.active) this.notify();
  }

  // The service said the attempt is closed, but neither the receipt nor the closed attempt could
  // be read yet: answering stops at once and the reload is tried again until it gets through.
  get closing(): boolean {
    return this.inProgress && !this.receipt && this.queue.failure === "attempt_closed";
  }

  async resolveConflicts(choice: ResolveChoice): Promise<boolean> {
    const conflicts = this.conflicts;
    if (!this.active || !this.writerGranted || !conflicts || !this.inProgress) return false;
    if (this.queue.failure === "lease_lost") return false;
    this.generation += 1;
    const groupItems = conflicts.selections.flatMap((s) => s.itemIndexes);
    if (choice === "server") {
      const pending = new Map(this.queue.pending);
      const rejected = new Map(this.queue.rejected);
      const marks = new Map(this.queue.marks);
      for (const c of conflicts.answers) {
        pending.delete(c.itemIndex);
        rejected.delete(c.itemIndex);
        this.typing.delete(c.itemIndex);
      }
      for (const i of groupItems) marks.delete(i);
      this.queue = { ...this.queue, pending, rejected, marks };
    } else {
      for (const c of conflicts.answers)
        this.queue = Q.stageAnswer(this.queue, c.itemIndex, c.deviceAnswer);
      for (const s of conflicts.selections) {
        for (const i of s.itemIndexes)
          this.queue = Q.stageMark(this.queue, i, s.deviceMarked.includes(i));
      }
    }
    this.conflicts = null;
    this.queue = Q.rebase(this.queue, this.view.attempt.revision);
    this.adopt(this.view);
    const written = await this.persistSafely();
    if (!this.active) return false;
    this.notify();
    await this.flush();
    return this.active && written && this.conflicts === null && this.queue.failure !== "lease_lost";
  }

  async takeOver(): Promise<boolean> {
    if (!this.active || !this.inProgress) return false;
    const res = await this.deps.gateway.takeOver(this.deps.schoolId, this.attemptId);
    if (!this.active) return false;
    const view = res.ok ? parseView(res.value) : res;
    if (!view.ok) {
      const kind = Q.failureKindOf(view.error.code);
      if (kind === "attempt_closed") await this.closedReload();
      else if (kind === "lease_lost") {
        this.queue = Q.fail(this.queue, "lease_lost");
        this.grantToPersist = null;
        await this.leaseHolderRefresh();
      }
      if (this.active) this.notify();
      return false;
    }
    this.generation += 1;
    // Whatever was typed and not committed belongs to the lease this takeover ends.
    this.dropTyping();
    this.conflicts = detectConflicts({
      queue: this.queue,
      server: view.value.attempt,
      baseAnswers: this.view.attempt.answers,
      baseMarked: this.view.attempt.countMarked,
      scope: conflictScope(this.conflicts),
      own: this.own(),
    });
    this.adopt(view.value);
    this.writerGranted = true;
    this.earlierSavesFenced = true;
    this.takeClock(view.value);
    this.queue = Q.rebase(this.queue, view.value.attempt.revision);
    if (!(await this.storeGrant(view.value, "takeover")))
      this.grantToPersist = { view: view.value, source: "takeover" };
    if (!this.active) return false;
    await this.rememberOpen();
    await this.persistSafely();
    if (!this.active) return false;
    this.notify();
    await this.flush();
    return this.active;
  }

  async submit(): Promise<Receipt | null> {
    if (!this.active || (this.inProgress && !this.writerGranted)) return null;
    await this.flush();
    if (!this.active) return null;
    if (this.closing) {
      await this.closedReload();
      if (this.active) this.notify();
      return this.receipt;
    }
    if (this.inProgress && (this.conflicts || !this.readyToSubmit())) {
      this.notify();
      return null;
    }
    if (!this.inProgress) {
      if (!this.receipt) await this.closedReload();
      if (this.active) this.notify();
      return this.receipt;
    }
    const res = await this.deps.gateway.submit(this.deps.schoolId, this.attemptId);
    if (!this.active) return null;
    const submitted = res.ok ? parseSubmitted(res.value) : res;
    // Without an answer, the service may have handed it in before the connection dropped.
    if (!res.ok && res.error.code === null) {
      this.submitCheckAt = this.deps.now();
      this.submitCheckMisses = 0;
    } else this.submitCheckAt = null;
    if (submitted.ok) {
      this.generation += 1;
      this.view = { ...this.view, attempt: submitted.value.attempt };
      this.receipt = submitted.value.receipt;
      await this.closeLocally();
    } else if (Q.failureKindOf(submitted.error.code) === "attempt_closed") {
      await this.closedReload();
    }
    if (this.active) this.notify();
    return this.receipt;
  }

  // At the local zero the service decides: an extension or a clock that differs keeps the test open.
  async finishAtDeadline(): Promise<DeadlineOutcome> {
    if (!this.active) return { state: "unreachable" };
    await this.flush();
    if (!this.active) return { state: "unreachable" };
    if (this.receipt || !this.inProgress) {
      if (!this.receipt) await this.closedReload();
      return { state: "closed", receipt: this.receipt };
    }
    const read = await this.reread();
    if (!this.active) return { state: "unreachable" };
    if (read.ok && read.value.attempt.state === "in_progress") {
      this.takeReread(read.value);
      const left = this.remaining();
      if (left === null || left > 0) {
        this.notify();
        return { state: "open", remainingMs: left };
      }
    }
    await this.closedReload();
    if (!this.active) return { state: "unreachable" };
    this.notify();
    if (this.inProgress)
      return read.ok ? { state: "open", remainingMs: this.remaining() } : { state: "unreachable" };
    return { state: "closed", receipt: this.receipt };
  }

  async retryPersistence(): Promise<boolean> {
    if (!this.active) return false;
    if (this.grantToPersist) {
      const ok = await this.storeGrant(this.grantToPersist.view, this.grantToPersist.source);
      if (!this.active) return false;
      if (!ok) {
        this.notify();
        return false;
      }
      this.grantToPersist = null;
    }
    if (
      this.isClassTest &&
      this.inProgress &&
      !this.writerGranted &&
      this.queue.failure !== "lease_lost"
    ) {
      const read = await this.storeCall(() => this.deps.store.get(writerGrantKey(this.attemptId)));
      if (!this.active) return false;
      if (!read.ok) {
        this.persistenceError = true;
        this.notify();
        return false;
      }
      if (grantMatches(read.value, this.view.attempt, this.deps.schoolId, this.membershipId))
        this.writerGranted = true;
    }
    if (!this.inProgress) {
      await this.closeLocally();
    } else {
      await this.rememberOpen();
      if (!(await this.persistSafely())) {
        if (this.active) this.notify();
        return false;
      }
      await this.flush();
    }
    if (!this.active) return false;
    this.notify();
    return !this.persistenceError && !this.pointerPersistenceError && !this.grantToPersist;
  }

  async persist(): Promise<boolean> {
    const key = deviceCopyKey(this.attemptId);
    const copy = buildDeviceCopy(
      this.queue,
      this.view.attempt,
      { schoolId: this.deps.schoolId, attemptId: this.attemptId, membershipId: this.membershipId },
      this.conflicts,
      conflictScope(this.conflicts),
      this.own(),
      this.typing,
    );
    if (copy && this.earlierSavesFenced) copy.fenced = true;
    const text = copy === null ? null : JSON.stringify(copy);
    const done = await this.storeCall(() =>
      text === null ? this.deps.store.remove(key) : this.deps.store.set(key, text),
    );
    return done.ok;
  }

  async persistSafely(): Promise<boolean> {
    const written = await this.persist();
    if (!this.active) return false;
    this.persistenceError = !written;
    if (!written) this.persistRetryAt = this.deps.now() + persistRetryMs;
    return written;
  }

  private own(): OwnSends {
    return { answers: this.ownAnswers, marks: this.ownMarks };
  }

  // Returns what no earlier send still unconfirmed had sent already.
  private rememberSent(batch: Q.Batch): { answers: Q.QueuedAnswer[]; marks: Q.QueuedMark[] } {
    const first = { answers: [] as Q.QueuedAnswer[], marks: [] as Q.QueuedMark[] };
    for (const a of batch.answers) {
      const list = this.ownAnswers.get(a.itemIndex) ?? [];
      if (list.some((x) => answersEqual(x, a.answer))) continue;
      this.ownAnswers.set(a.itemIndex, [...list, a.answer].slice(-8));
      first.answers.push(a);
    }
    for (const m of batch.marks) if (this.rememberOwnMark(m)) first.marks.push(m);
    return first;
  }

  private forgetSent(sent: { answers: Q.QueuedAnswer[]; marks: Q.QueuedMark[] }): void {
    for (const a of sent.answers) {
      const list = (this.ownAnswers.get(a.itemIndex) ?? []).filter(
        (x) => !answersEqual(x, a.answer),
      );
      if (list.length > 0) this.ownAnswers.set(a.itemIndex, list);
      else this.ownAnswers.delete(a.itemIndex);
    }
    for (const m of sent.marks) {
      const list = (this.ownMarks.get(m.itemIndex) ?? []).filter((c) => c !== m.counted);
      if (list.length > 0) this.ownMarks.set(m.itemIndex, list);
      else this.ownMarks.delete(m.itemIndex);
    }
  }

  private rememberOwnMark(m: Q.QueuedMark): boolean {
    const list = this.ownMarks.get(m.itemIndex) ?? [];
    if (list.includes(m.counted)) return false;
    this.ownMarks.set(m.itemIndex, [...list, m.counted]);
    return true;
  }

  private canEdit(index: number): boolean {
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

  private canSave(): boolean {
    return this.active && !this.conflicts && this.writerGranted && this.inProgress;
  }

  // Refused answers and a stale device copy both keep the test from being handed in as if saved.
  private readyToSubmit(): boolean {
    return Q.saveStatus(this.queue) === "saved" && this.queue.rejected.size === 0;
  }

  private storeCall<T>(call: () => Promise<T>) {
    return bounded(call, this.deps.storeTimeoutMs ?? storeTimeoutMs);
  }

  private takeClock(view: AttemptView): void {
    const server = parseTime(view.serverTime);
    if (server === null) return;
    this.offsetMs = server - this.deps.now();
    // A jump before the next tick is measured from here, not missed.
    this.lastTickAt = this.deps.now();
  }

  notify(): void {
    if (!this.active || this.listeners.size === 0) return;
    const snap = this.snapshot();
    for (const l of [...this.listeners]) l(snap);
  }

  adopt(view: AttemptView, writerEpoch: number = view.attempt.writerEpoch): void {
    const attempt: AttemptRecord = { ...view.attempt, writerEpoch };
    this.view = { ...view, attempt };
    const state = adoptedState(attempt, this.queue, this.conflicts);
    this.answers = state.answers;
    this.marked = new Set(state.marked);
  }

  private async start(): Promise<boolean> {
    const { attempt } = this.view;
    if (this.isClassTest && this.inProgress) {
      if (this.view.writerGranted) {
        this.writerGranted = true;
        if (!(await this.storeGrant(this.view, "start")))
          this.grantToPersist = { view: this.view, source: "start" };
      } else {
        const read = await this.storeCall(() => this.deps.store.get(writerGrantKey(attempt.id)));
        if (!read.ok) return false;
        this.writerGranted = grantMatches(
          read.value,
          attempt,
          this.deps.schoolId,
          this.membershipId,
        );
      }
    }
    if (this.inProgress && !(await this.restore())) return false;
    await this.rememberOpen();
    return true;
  }

  private async restore(): Promise<boolean> {
    const key = deviceCopyKey(this.attemptId);
    const read = await this.storeCall(() => this.deps.store.get(key));
    if (!read.ok) return false;
    if (read.value === null) return true;
    const copy = parseDeviceCopy(read.value);
    const owner = {
      schoolId: this.deps.schoolId,
      attemptId: this.attemptId,
      membershipId: this.membershipId,
    };
    if (!copy || !copyApplies(copy, owner, this.view.attempt)) {
      await this.storeCall(() => this.deps.store.remove(key));
      return true;
    }
    for (const a of copy.unconfirmed ?? []) {
      this.ownAnswers.set(a.itemIndex, [...(this.ownAnswers.get(a.itemIndex) ?? []), a.answer]);
    }
    for (const m of copy.unconfirmedMarks ?? []) this.rememberOwnMark(m);
    // What the service already holds needs no sending; staged, it would later read as this
    // device's change against anything written over it since.
    // Unless a send of another value is still unconfirmed: landing later, it would stand unseen.
    const held = this.view.attempt;
    const overtaken = this.overtakenByOwnSaves(copy);
    const mayLand = (a: Q.QueuedAnswer) =>
      (copy.unconfirmed ?? []).some(
        (u) => u.itemIndex === a.itemIndex && !answersEqual(u.answer, a.answer),
      );
    const markMayLand = (m: Q.QueuedMark) =>
      (copy.unconfirmedMarks ?? []).some(
        (u) => u.itemIndex === m.itemIndex && u.counted !== m.counted,
      );
    const answers = copy.answers.filter(
      (a) =>
        (mayLand(a) || !answersEqual(a.answer, held.answers[a.itemIndex] ?? null)) &&
        !overtaken.answers.has(a.itemIndex),
    );
    const marks = copy.marks.filter(
      (m) =>
        (markMayLand(m) || held.countMarked.includes(m.itemIndex) !== m.counted) &&
        !overtaken.marks.has(m.itemIndex),
    );
    for (const a of answers) this.queue = Q.stageAnswer(this.queue, a.itemIndex, a.answer);
    for (const m of marks) this.queue = Q.stageMark(this.queue, m.itemIndex, m.counted);
    for (const t of copy.typing ?? []) {
      if (answers.some((a) => a.itemIndex === t.itemIndex)) this.typing.set(t.itemIndex, t.answer);
    }
    const leaseChanged =
      this.isClassTest &&
      copy.writerEpoch !== undefined &&
      copy.writerEpoch !== this.view.attempt.writerEpoch;
    if (leaseChanged) {
      const base = copy.baseAnswers;
      this.dropTyping((i) =>
        base && i < base.length ? base[i]! : (this.view.attempt.answers[i] ?? null),
      );
    }
    this.conflicts = detectConflicts({
      queue: this.queue,
      server: this.view.attempt,
      baseAnswers: copy.baseAnswers ?? null,
      baseMarked: copy.baseMarked ?? null,
      scope: copy.unresolved ?? null,
      own: this.own(),
    });
    this.adopt(this.view);
    if (leaseChanged && copy.writerEpoch !== undefined) {
      this.adopt(this.view, copy.writerEpoch);
      this.queue = Q.fail(this.queue, "lease_lost");
      this.writerGranted = false;
    }
    await this.persistSafely();
    return true;
  }

  // A class test whose epoch is still the copy's has had no other writer since the copy was
  // written, so a service value that is neither the copy's base nor one of its unconfirmed sends
  // is a later save of this device's, sent while the copy could not be written: the copy's entry
  // is stale, not in conflict. Items a conflict left open before the restart stay as they are.
  private overtakenByOwnSaves(copy: DeviceCopy): { answers: Set<number>; marks: Set<number> } {
    const stale = { answers: new Set<number>(), marks: new Set<number>() };
    const server = this.view.attempt;
    const base = copy.baseAnswers;
    // A copy written before its run had shut out the saves of earlier runs cannot tell their late
    // arrival from its own later save; the student is asked then (nothing is dropped unasked).
    if (!this.isClassTest || copy.writerEpoch !== server.writerEpoch || !base || !copy.fenced)
      return stale;
    const scope = copy.unresolved;
    const sent = (i: number) =>
      (copy.unconfirmed ?? []).filter((u) => u.itemIndex === i).map((u) => u.answer);
    for (const a of copy.answers) {
      const i = a.itemIndex;
      const s = server.answers[i] ?? null;
      if (scope?.answerIndexes.includes(i) || i >= base.length) continue;
      if (answersEqual(base[i] ?? null, s) || sent(i).some((x) => answersEqual(x, s))) continue;
      stale.answers.add(i);
    }
    const baseMarked = copy.baseMarked ? new Set(copy.baseMarked) : null;
    if (!baseMarked) return stale;
    const serverMarked = new Set(server.countMarked);
    for (const group of server.choiceGroups) {
      if (
        scope?.selectionGroups.some(
          (g) => g.sectionId === group.sectionId && g.poolId === group.poolId,
        )
      )
        continue;
      const moved = group.itemIndexes.some(
        (i) =>
          serverMarked.has(i) !== baseMarked.has(i) &&
          !(copy.unconfirmedMarks ?? []).some(
            (m) => m.itemIndex === i && m.counted === serverMarked.has(i),
          ),
      );
      if (moved) for (const i of group.itemIndexes) stale.marks.add(i);
    }
    return stale;
  }

  private async storeGrant(view: AttemptView, source: GrantSource): Promise<boolean> {
    if (view.attempt.purpose !== "assignment" || view.attempt.state !== "in_progress") return true;
    if (source === "start" && !view.writerGranted) return true;
    const grant = grantFor(view, this.deps.schoolId, this.membershipId);
    return (
      await this.storeCall(() =>
        this.deps.store.set(writerGrantKey(view.attempt.id), JSON.stringify(grant)),
      )
    ).ok;
  }

  private async rememberOpen(): Promise<void> {
    if (!this.active || !this.inProgress || !this.isClassTest || !this.writerGranted) return;
    const pointer = JSON.stringify({ attemptId: this.attemptId, schoolId: this.deps.schoolId });
    const done = await this.storeCall(() => this.deps.store.set(openAttemptKey, pointer));
    if (this.active) this.pointerPersistenceError = !done.ok;
  }

  private async reread(): Promise<Result<AttemptView>> {
    const res = await this.deps.gateway.get(this.deps.schoolId, this.attemptId);
    return res.ok ? parseView(res.value) : res;
  }

  // Takes a re-read that is still in progress: conflicts against it, then adopt with the local epoch.
  private takeReread(view: AttemptView): void {
    this.takeClock(view);
    this.conflicts = detectConflicts({
      queue: this.queue,
      server: view.attempt,
      baseAnswers: this.view.attempt.answers,
      baseMarked: this.view.attempt.countMarked,
      scope: conflictScope(this.conflicts),
      own: this.own(),
      onlyWriter: this.soleWriterOf(view),
    });
    this.adopt(view, this.view.attempt.writerEpoch);
  }

  // Holding the lease under the epoch the service still names, this device is the only one that
  // can have written since: whatever it did not expect there is its own earlier save landing
  // late (from before a restart, or with its acknowledgement lost), never another writer's.
  private soleWriterOf(view: AttemptView): boolean {
    return (
      this.isClassTest &&
      this.writerGranted &&
      view.attempt.writerEpoch === this.view.attempt.writerEpoch
    );
  }

  private countFailure(): void {
    this.failures += 1;
    this.retryAt = this.deps.now() + backoffDelay(this.failures, this.deps.random);
  }

  private dropGrant(): void {
    this.writerGranted = false;
    this.grantToPersist = null;
  }

  // Keystrokes not yet committed belong to the lease they were typed under: once it is lost the
  // commit can no longer happen, so each such item goes back to the answer the student last gave
  // (`held` tells what the service held for it). A takeover then never sends half-typed text.
  private dropTyping(
    held: (index: number) => Answer = (i) => this.view.attempt.answers[i] ?? null,
  ): boolean {
    if (this.typing.size === 0) return false;
    const pending = new Map(this.queue.pending);
    for (const [i, given] of this.typing) {
      if (answersEqual(given, held(i))) pending.delete(i);
      else pending.set(i, given);
    }
    this.typing.clear();
    this.queue = { ...this.queue, pending };
    this.adopt(this.view, this.view.attempt.writerEpoch);
    return true;
  }

  private async leaseHolderRefresh(): Promise<void> {
    this.dropGrant();
    const dropped = this.dropTyping();
    const read = await this.reread();
    if (!this.active) return;
    if (!read.ok) {
      if (dropped) await this.persistSafely();
      return;
    }
    if (read.value.attempt.state !== "in_progress") {
      await this.closedReload();
      return;
    }
    this.takeReread(read.value);
    this.queue = { ...this.queue, revision: read.value.attempt.revision };
    await this.persistSafely();
  }

  async closedReload(): Promise<void> {
    this.generation += 1;
    const receipt = await this.deps.gateway.receipt(this.deps.schoolId, this.attemptId);
    if (!this.active) return;
    const parsed = receipt.ok ? parseReceipt(receipt.value) : receipt;
    if (parsed.ok) {
      this.receipt = parsed.value;
      this.conflicts = null;
      this.view = { ...this.view, attempt: { ...this.view.attempt, state: parsed.value.state } };
    }
    const read = await this.reread();
    if (!this.active) return;
    if (read.ok) {
      const attempt = read.value.attempt;
      if (attempt.state === "in_progress" && !this.receipt) {
        this.takeReread(read.value);
        // Not closed after all: saving goes on, after the backoff so a service that keeps
        // saying closed cannot spin us.
        if (this.queue.failure === "attempt_closed") {
          this.queue = Q.rebase(this.queue, attempt.revision);
          this.countFailure();
        }
      } else if (attempt.state !== "in_progress") {
        this.takeClock(read.value);
        this.view = read.value;
        this.answers = attempt.items.map((_, i) => attempt.answers[i] ?? null);
        this.marked = new Set(attempt.countMarked);
        this.conflicts = null;
      }
    }
    if (this.receipt || !this.inProgress) {
      this.queue = Q.fail(this.queue, "attempt_closed");
      await this.closeLocally();
    } else if (this.closing) {
      this.countFailure();
    }
  }

  private async closeLocally(): Promise<void> {
    const store = this.deps.store;
    const id = this.attemptId;
    let ok = (await this.storeCall(() => store.remove(deviceCopyKey(id)))).ok;
    ok = (await this.storeCall(() => store.remove(writerGrantKey(id)))).ok && ok;
    const pointer = await this.storeCall(() => store.get(openAttemptKey));
    if (pointer.ok && pointer.value !== null && namesAttempt(pointer.value, id)) {
      ok = (await this.storeCall(() => store.remove(openAttemptKey))).ok && ok;
    } else if (!pointer.ok) ok = false;
    if (!this.active) return;
    this.persistenceError = !ok;
    if (ok) {
      this.pointerPersistenceError = false;
      this.grantToPersist = null;
    }
  }

  private async saveCycle(): Promise<void> {
    let rereads = 0;
    for (;;) {
      if (!this.canSave()) return;
      // With nothing queued, a session that may still meet an earlier save sends an empty batch:
      // accepted, it shuts that save out; refused as a conflict, the re-read shows it.
      const batch =
        Q.takeBatch(this.queue) ?? (this.earlierSavesFenced ? null : Q.takeEmptyBatch(this.queue));
      if (!batch) return;
      const generation = this.generation;
      this.queue = batch.queue;
      this.notify();
      // In a class test a copy that cannot be written does not hold the batch back: the service
      // holding the answer beats nobody holding it, and the writer epoch later tells this
      // device's own sends from another's. Practice has no epoch, so there nothing leaves that
      // no copy holds; the warning shows and the write is retried meanwhile.
      const written = await this.persistSafely();
      if (!this.active) return;
      if (generation !== this.generation) return this.requeue();
      if (!written && !this.isClassTest && (batch.answers.length > 0 || batch.marks.length > 0)) {
        this.queue = Q.fail(this.queue, "unknown");
        this.countFailure();
        this.notify();
        return;
      }
      const request: SaveRequest = {
        expectedRevision: this.queue.revision,
        responses: batch.answers,
      };
      if (this.isClassTest) request.writerEpoch = this.view.attempt.writerEpoch;
      if (batch.marks.length > 0) request.selections = batch.marks;
      const firstSent = this.rememberSent(batch);
      const res = await this.deps.gateway.save(this.deps.schoolId, this.attemptId, request);
      if (!this.active) return;
      // A refused batch changed nothing, so what it was first to send cannot be found on the
      // service later as this device's: kept, another device's equal answer would pass unseen.
      // Only a revision conflict may answer a second copy of a batch whose first copy landed.
      if (!res.ok && res.error.code !== null && res.error.code !== "REVISION_CONFLICT")
        this.forgetSent(firstSent);
      if (generation !== this.generation) return this.requeue();
      const ack = res.ok ? parseAck(res.value) : res;
      if (ack.ok) {
        rereads = 0;
        this.failures = 0;
        this.retryAt = 0;
        this.earlierSavesFenced = true;
        this.applyAccepted(batch.answers, batch.marks, ack.value.revision);
        for (const a of batch.answers) this.ownAnswers.delete(a.itemIndex);
        for (const m of batch.marks) this.ownMarks.delete(m.itemIndex);
        this.queue = Q.acknowledge(this.queue, ack.value.revision, ack.value.acceptedAt);
        await this.persistSafely();
        if (!this.active) return;
        this.notify();
        continue;
      }
      let kind: FailureKind = Q.failureKindOf(ack.error.code);
      // A batch without answers has no answer to set aside: its marks are kept (dropping them
      // would leave the screen's counted set unsaved while the status says saved) and it waits
      // for the backoff instead.
      if (kind === "rejected" && batch.answers.length === 0) kind = "unknown";
      if (kind === "rejected") {
        const single = batch.answers.length === 1 ? batch.answers[0]!.itemIndex : null;
        this.queue = Q.fail(this.queue, "rejected");
        if (single !== null && this.queue.rejected.has(single)) {
          this.refusalCodes.set(single, ack.error.code ?? "ANSWER_INVALID");
        }
        await this.persistSafely();
        if (!this.active) return;
        this.notify();
        continue;
      }
      if (kind === "selection_conflict") {
        this.queue = Q.fail(this.queue, "selection_conflict");
        this.queue = { ...this.queue, marks: Q.restoreMarks(this.queue, batch.marks) };
        // Shares the re-read limit with revision conflicts so a service that keeps refusing cannot spin us.
        if (rereads >= 3) {
          this.queue = { ...this.queue, failure: "unknown" };
          return this.stopWithFailure();
        }
        rereads += 1;
        if (!(await this.selectionReread())) return;
        continue;
      }
      if (kind === "revision_conflict" && rereads < 3) {
        rereads += 1;
        const outcome = await this.revisionReread();
        if (outcome === "continue") continue;
        if (outcome === "stop") return;
      }
      this.queue = Q.fail(this.queue, kind);
      if (kind === "attempt_closed") await this.closedReload();
      else if (kind === "lease_lost") await this.leaseHolderRefresh();
      else this.countFailure();
      if (this.active) this.notify();
      return;
    }
  }

  private requeue(): void {
    const failure = this.queue.failure;
    this.queue = { ...Q.fail(this.queue, "unknown"), failure };
    this.flushAgain = true;
    this.notify();
  }

  private async stopWithFailure(): Promise<void> {
    await this.persistSafely();
    if (!this.active) return;
    this.countFailure();
    this.notify();
  }

  private applyAccepted(answers: Q.QueuedAnswer[], marks: Q.QueuedMark[], revision: number): void {
    const attempt = this.view.attempt;
    const next = attempt.items.map((_, i) => attempt.answers[i] ?? null);
    for (const a of answers) next[a.itemIndex] = a.answer;
    const marked = new Set(attempt.countMarked);
    for (const m of marks) {
      if (m.counted) marked.add(m.itemIndex);
      else marked.delete(m.itemIndex);
    }
    this.view = {
      ...this.view,
      attempt: {
        ...attempt,
        revision,
        answers: next,
        countMarked: [...marked].sort((a, b) => a - b),
      },
    };
  }

  // True when the cycle may go on.
  private async selectionReread(): Promise<boolean> {
    const read = await this.reread();
    if (!this.active) return false;
    if (!read.ok) {
      this.queue = { ...this.queue, failure: "unknown" };
      await this.stopWithFailure();
      return false;
    }
    if (read.value.attempt.state !== "in_progress") {
      await this.closedReload();
      if (this.active) this.notify();
      return false;
    }
    const localEpoch = this.view.attempt.writerEpoch;
    if (this.isClassTest && read.value.attempt.writerEpoch !== localEpoch) this.dropTyping();
    this.takeClock(read.value);
    this.conflicts = detectConflicts({
      queue: this.queue,
      server: read.value.attempt,
      baseAnswers: this.view.attempt.answers,
      baseMarked: null,
      scope: conflictScope(this.conflicts),
      own: this.own(),
      onlyWriter: this.soleWriterOf(read.value),
    });
    this.adopt(read.value, localEpoch);
    this.queue = Q.rebase(this.queue, read.value.attempt.revision);
    const leaseLost = this.isClassTest && read.value.attempt.writerEpoch !== localEpoch;
    if (leaseLost) {
      this.queue = Q.fail(this.queue, "lease_lost");
      this.dropGrant();
    }
    if (!this.conflicts && !leaseLost) {
      this.queue = { ...this.queue, marks: new Map() };
      this.adopt(this.view, localEpoch);
    }
    await this.persistSafely();
    if (!this.active) return false;
    this.notify();
    return !this.conflicts && !leaseLost;
  }

  private async revisionReread(): Promise<"continue" | "stop" | "failed"> {
    const read = await this.reread();
    if (!this.active) return "stop";
    if (!read.ok) return "failed";
    const localEpoch = this.view.attempt.writerEpoch;
    if (this.isClassTest && read.value.attempt.writerEpoch !== localEpoch) this.dropTyping();
    this.takeClock(read.value);
    const scope: ConflictScope | null = conflictScope(this.conflicts);
    this.conflicts = detectConflicts({
      queue: this.queue,
      server: read.value.attempt,
      baseAnswers: this.view.attempt.answers,
      baseMarked: this.view.attempt.countMarked,
      scope,
      own: this.own(),
      onlyWriter: this.soleWriterOf(read.value),
    });
    this.adopt(read.value, localEpoch);
    if (read.value.attempt.state !== "in_progress") {
      this.queue = Q.fail(this.queue, "attempt_closed");
      await this.closedReload();
      if (this.active) this.notify();
      return "stop";
    }
    this.queue = Q.rebase(this.queue, read.value.attempt.revision);
    if (this.isClassTest && read.value.attempt.writerEpoch !== localEpoch) {
      this.queue = Q.fail(this.queue, "lease_lost");
      this.dropGrant();
      await this.persistSafely();
      if (this.active) this.notify();
      return "stop";
    }
    if (this.conflicts) {
      // The batch goes back to the queue; the student chooses before anything more is sent.
      this.queue = Q.fail(this.queue, "revision_conflict");
      this.queue = Q.rebase(this.queue, read.value.attempt.revision);
      await this.persistSafely();
      if (this.active) this.notify();
      return "stop";
    }
    this.queue = { ...Q.fail(this.queue, "revision_conflict"), failure: null };
    this.notify();
    return "continue";
  }
}

function namesAttempt(text: string, attemptId: string): boolean {
  try {
    const v = JSON.parse(text) as unknown;
    return (
      typeof v === "object" && v !== null && (v as { attemptId?: unknown }).attemptId === attemptId
    );
  } catch {
    return false;
  }
}
