import type { Result } from "../../core/result";
import { fail as failResult, ok } from "../../core/result";
import type { MarkedSetProblem } from "../../shared/model/choiceGroups";
import type { Answer } from "../../shared/model/types";
import * as Q from "../sync/queue";
import type { DeadlineOutcome } from "./closing";
import { closedReload, finishAtDeadline, submit } from "./closing";
import type { ResolveChoice } from "./conflictSteps";
import { resolveConflicts } from "./conflictSteps";
import type { Listener, SessionDeps } from "./core";
import { SessionCore } from "./core";
import { afterClosingWrites, leaveBehind, writesUnderWay } from "./lastWrites";
import { takeOver } from "./lease";
import { persist, persistSafely, retryPersistence } from "./persistence";
import { startSession } from "./restore";
import { flush, retryIfDue } from "./schedule";
import { commitAnswer, dismissNotKept, keepDrafts, markCounted, stageAnswer } from "./staging";
import type { Receipt } from "../../core/service";
import { readAttemptView } from "../../core/service";
import { storeTimeoutMs } from "../sync/store";

export type { DeadlineOutcome } from "./closing";
export type { ResolveChoice } from "./conflictSteps";
export type { GrantSource, Listener, SessionDeps } from "./core";

// One open attempt, as the player sees it. Each operation lives with its part of the session:
// staging.ts (answers and marks), schedule.ts and saveCycle.ts (the send loop), persistence.ts
// and restore.ts (the device's records), conflictSteps.ts, lease.ts and closing.ts.
export class AttemptSession extends SessionCore {
  static async open(deps: SessionDeps, input: unknown): Promise<Result<AttemptSession>> {
    const parsed = readAttemptView(input);
    if (!parsed.ok) return parsed;
    const id = parsed.value.attempt.id;
    const waiting = afterClosingWrites(id, deps.storeTimeoutMs ?? storeTimeoutMs);
    if (waiting) await waiting;
    const session = new AttemptSession(deps, parsed.value);
    const opened = await startSession(session);
    return opened ? ok(session) : failResult("INTERNAL_ERROR", null);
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

  /**
   * Ends the session once what it still has to write is on the device: `before` (the player's
   * last commits), keystrokes staged since the copy was last written, and every write under way,
   * which disposing at once would cut short. A new session of the attempt opens after them.
   */
  close(before: Promise<unknown> = Promise.resolve()): Promise<void> {
    this.listeners.clear();
    const last = async () => {
      await Promise.allSettled([before]);
      await keepDrafts(this);
      await writesUnderWay(this);
    };
    return leaveBehind(
      this,
      last().finally(() => this.dispose()),
    );
  }

  unsentCount(): number {
    return Q.unsentCount(this.queue);
  }

  stageAnswer(index: number, answer: Answer): void {
    stageAnswer(this, index, answer);
  }

  answer(index: number, answer: Answer): Promise<boolean> {
    return commitAnswer(this, index, answer);
  }

  /** Writes the device copy with the text being typed; sends nothing. */
  keepDrafts(): Promise<boolean> {
    return keepDrafts(this);
  }

  markCounted(index: number, counted: boolean): Promise<MarkedSetProblem | null> {
    return markCounted(this, index, counted);
  }

  dismissNotKept(): Promise<boolean> {
    return dismissNotKept(this);
  }

  flush(): Promise<void> {
    return flush(this);
  }

  retryIfDue(): Promise<void> {
    return retryIfDue(this);
  }

  resolveConflicts(choice: ResolveChoice): Promise<boolean> {
    return resolveConflicts(this, choice);
  }

  takeOver(): Promise<boolean> {
    return takeOver(this);
  }

  submit(): Promise<Receipt | null> {
    return submit(this);
  }

  finishAtDeadline(): Promise<DeadlineOutcome> {
    return finishAtDeadline(this);
  }

  closedReload(): Promise<void> {
    return closedReload(this);
  }

  retryPersistence(): Promise<boolean> {
    return retryPersistence(this);
  }

  persist(): Promise<boolean> {
    return persist(this);
  }

  persistSafely(): Promise<boolean> {
    return persistSafely(this);
  }
}
