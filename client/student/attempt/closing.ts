import { backoffDelay } from "../sync/backoff";
import * as Q from "../sync/queue";
import type { SessionCore } from "./core";
import { due, maxBackoffMs } from "./core";
import { closedWith } from "./held";
import { closeLocally, persistSafely } from "./persistence";
import type { Receipt } from "../../core/service";
import { readReceipt, readSubmitOutcome } from "../../core/service";

// Handing the test in, the deadline, and the reload that follows a closed attempt to its receipt.

export type DeadlineOutcome =
  | { state: "closed"; receipt: Receipt | null }
  | { state: "open"; remainingMs: number | null }
  | { state: "unreachable" };

export async function closedReload(s: SessionCore): Promise<void> {
  s.generation += 1;
  const receipt = await s.deps.gateway.receipt(s.deps.schoolId, s.attemptId);
  if (!s.active) return;
  const parsed = receipt.ok ? readReceipt(receipt.value) : receipt;
  if (parsed.ok) {
    s.receipt = parsed.value;
    s.conflicts = null;
    s.view = { ...s.view, attempt: { ...s.view.attempt, state: parsed.value.state } };
  }
  const read = await s.reread();
  if (!s.active) return;
  if (read.ok) {
    const attempt = read.value.attempt;
    if (attempt.state === "in_progress" && !s.receipt) {
      if (s.takeReread(read.value)) await persistSafely(s);
      if (!s.active) return;
      // Not closed after all: saving goes on, after the backoff so a service that keeps
      // saying closed cannot spin us.
      if (s.queue.failure === "attempt_closed") {
        s.queue = Q.rebase(s.queue, attempt.revision);
        s.countFailure();
      }
    } else if (attempt.state !== "in_progress") {
      s.takeClock(read.value);
      s.held = closedWith(s.held, read.value);
    }
  }
  if (s.receipt || !s.inProgress) {
    s.queue = Q.fail(s.queue, "attempt_closed");
    await closeLocally(s);
  } else if (s.closing) {
    s.countFailure();
  }
}

export async function submit(s: SessionCore): Promise<Receipt | null> {
  if (!s.active || (s.inProgress && !s.writerGranted)) return null;
  await s.flush();
  if (!s.active) return null;
  if (s.closing) {
    await closedReload(s);
    if (s.active) s.notify();
    return s.receipt;
  }
  if (s.inProgress && (s.conflicts || !s.readyToSubmit())) {
    s.notify();
    return null;
  }
  if (!s.inProgress) {
    if (!s.receipt) await closedReload(s);
    if (s.active) s.notify();
    return s.receipt;
  }
  const res = await s.deps.gateway.submit(s.deps.schoolId, s.attemptId);
  if (!s.active) return null;
  const submitted = res.ok ? readSubmitOutcome(res.value) : res;
  // Without an answer, the service may have handed it in before the connection dropped.
  if (!res.ok && res.error.code === null) {
    s.submitCheckAt = s.deps.now();
    s.submitCheckMisses = 0;
  } else s.submitCheckAt = null;
  if (submitted.ok) {
    s.generation += 1;
    s.view = { ...s.view, attempt: submitted.value.attempt };
    s.receipt = submitted.value.receipt;
    await closeLocally(s);
  } else if (Q.failureKindOf(submitted.error.code) === "attempt_closed") {
    await closedReload(s);
  }
  if (s.active) s.notify();
  return s.receipt;
}

// Nothing else would tell a player with nothing left to send that its lost submit landed.
export async function closedBySubmit(s: SessionCore, now: number): Promise<boolean> {
  if (s.submitCheckAt === null) return false;
  if (!s.inProgress || s.closing) {
    s.submitCheckAt = null;
    return false;
  }
  if (!due(now, s.submitCheckAt, maxBackoffMs)) return false;
  const read = await s.reread();
  if (!s.active) return false;
  if (!read.ok) {
    s.submitCheckMisses += 1;
    s.submitCheckAt = s.deps.now() + backoffDelay(s.submitCheckMisses, s.deps.random);
    return false;
  }
  s.submitCheckAt = null;
  s.submitCheckMisses = 0;
  if (read.value.attempt.state === "in_progress") return false;
  // Closed: answering stops now, and the closing retries reach the receipt if this reload fails.
  s.queue = Q.fail(s.queue, "attempt_closed");
  await closedReload(s);
  if (s.active) s.notify();
  return true;
}

// At the local zero the service decides: an extension or a clock that differs keeps the test open.
export async function finishAtDeadline(s: SessionCore): Promise<DeadlineOutcome> {
  if (!s.active) return { state: "unreachable" };
  await s.flush();
  if (!s.active) return { state: "unreachable" };
  if (s.receipt || !s.inProgress) {
    if (!s.receipt) await closedReload(s);
    return { state: "closed", receipt: s.receipt };
  }
  const read = await s.reread();
  if (!s.active) return { state: "unreachable" };
  if (read.ok && read.value.attempt.state === "in_progress") {
    if (s.takeReread(read.value)) await persistSafely(s);
    if (!s.active) return { state: "unreachable" };
    const left = s.remaining();
    if (left === null || left > 0) {
      s.notify();
      return { state: "open", remainingMs: left };
    }
  }
  await closedReload(s);
  if (!s.active) return { state: "unreachable" };
  s.notify();
  if (s.inProgress)
    return read.ok ? { state: "open", remainingMs: s.remaining() } : { state: "unreachable" };
  return { state: "closed", receipt: s.receipt };
}
