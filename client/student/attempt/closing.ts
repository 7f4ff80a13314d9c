import type { SessionCore } from "./core";
import type { ReloadEvent } from "./reloadStep";
import { reloadStep } from "./reloadStep";
import type { SubmitEvent, SubmitReply } from "./submitStep";
import { submitStep } from "./submitStep";
import type { DeadlineEvent } from "./deadlineStep";
import { deadlineStep } from "./deadlineStep";
import type { Result } from "../../core/result";
import { closeLocally, persistSafely } from "./persistence";
import type { AttemptView, Receipt } from "../../core/service";
import { readReceipt, readSubmitOutcome } from "../../core/service";

// Handing the test in, the deadline, and the reload that follows a closed attempt to its receipt.

export type DeadlineOutcome =
  | { state: "closed"; receipt: Receipt | null }
  | { state: "open"; remainingMs: number | null }
  | { state: "unreachable" };

// reloadStep decides; this runs its effects against the session and the service, and is checked
// for a closed session after each wait.
export async function closedReload(s: SessionCore): Promise<void> {
  let open: AttemptView | null = null;
  let event: ReloadEvent | null = { kind: "start" };
  while (event) {
    const out = reloadStep(
      { held: s.held, receipt: s.receipt, generation: s.generation, open },
      event,
    );
    ({ held: s.held, receipt: s.receipt, generation: s.generation, open } = out.state);
    event = null;
    for (const e of out.effects) {
      switch (e.kind) {
        case "readReceipt": {
          const res = await s.deps.gateway.receipt(s.deps.schoolId, s.attemptId);
          if (!s.active) return;
          const parsed = res.ok ? readReceipt(res.value) : res;
          event = { kind: "receiptRead", receipt: parsed.ok ? parsed.value : null };
          break;
        }
        case "reread": {
          const read = await s.reread();
          if (!s.active) return;
          event = { kind: "attemptRead", read: read.ok ? read.value : null };
          break;
        }
        case "takeReread":
          event = { kind: "readTaken", moved: s.takeReread(e.read) };
          break;
        case "takeClock":
          s.takeClock(e.read);
          break;
        case "persistCopy":
          await persistSafely(s);
          if (!s.active) return;
          event = { kind: "copyWritten" };
          break;
        case "countFailure":
          s.countFailure();
          break;
        case "closeLocally":
          await closeLocally(s);
          break;
        case "done":
          return;
      }
    }
  }
}

// submitStep decides; this runs its effects against the session and the service.
export async function submit(s: SessionCore): Promise<Receipt | null> {
  if (!s.active) return null;
  let event: SubmitEvent | null = { kind: "start" };
  while (event) {
    const out = submitStep(
      {
        held: s.held,
        receipt: s.receipt,
        generation: s.generation,
        writerGranted: s.writerGranted,
      },
      event,
    );
    ({ held: s.held, receipt: s.receipt, generation: s.generation } = out.state);
    event = null;
    for (const e of out.effects) {
      switch (e.kind) {
        case "flush":
          await s.flush();
          if (!s.active) return null;
          event = { kind: "flushed" };
          break;
        case "reloadClosed":
          await closedReload(s);
          break;
        case "submit": {
          const res = await s.deps.gateway.submit(s.deps.schoolId, s.attemptId);
          if (!s.active) return null;
          event = { kind: "submitAnswered", reply: submitReply(res) };
          break;
        }
        case "watchSubmit":
          s.timing = e.watch
            ? { ...s.timing, submitCheckAt: s.deps.now(), submitCheckMisses: 0 }
            : { ...s.timing, submitCheckAt: null };
          break;
        case "closeLocally":
          await closeLocally(s);
          break;
        case "notify":
          if (s.active) s.notify();
          break;
        case "done":
          return e.receipt ? s.receipt : null;
      }
    }
  }
  return null;
}

function submitReply(res: Result<unknown>): SubmitReply {
  if (!res.ok)
    return res.error.code === null
      ? { kind: "noReply" }
      : { kind: "refused", code: res.error.code };
  const outcome = readSubmitOutcome(res.value);
  return outcome.ok
    ? { kind: "submitted", outcome: outcome.value }
    : { kind: "unreadable", code: outcome.error.code };
}

// deadlineStep decides; this runs its effects against the session and the service.
export async function finishAtDeadline(s: SessionCore): Promise<DeadlineOutcome> {
  if (!s.active) return { state: "unreachable" };
  let readOk = false;
  let event: DeadlineEvent | null = { kind: "start" };
  while (event) {
    const out = deadlineStep({ held: s.held, receipt: s.receipt, readOk }, event);
    readOk = out.state.readOk;
    event = null;
    for (const e of out.effects) {
      switch (e.kind) {
        case "flush":
          await s.flush();
          if (!s.active) return { state: "unreachable" };
          event = { kind: "flushed" };
          break;
        case "reread": {
          const read = await s.reread();
          if (!s.active) return { state: "unreachable" };
          event = { kind: "attemptRead", read: read.ok ? read.value : null };
          break;
        }
        case "takeReread":
          event = { kind: "readTaken", moved: s.takeReread(e.read) };
          break;
        case "persistCopy":
          await persistSafely(s);
          if (!s.active) return { state: "unreachable" };
          event = { kind: "copyWritten" };
          break;
        case "measureTimeLeft":
          event = { kind: "timeLeft", ms: s.remaining() };
          break;
        case "reloadClosed":
          await closedReload(s);
          if (!e.report) break;
          if (!s.active) return { state: "unreachable" };
          event = { kind: "reloaded" };
          break;
        case "notify":
          s.notify();
          break;
        case "finish":
          if (e.outcome === "closed") return { state: "closed", receipt: s.receipt };
          if (e.outcome === "unreachable") return { state: "unreachable" };
          return { state: "open", remainingMs: e.remainingMs ?? s.remaining() };
      }
    }
  }
  return { state: "unreachable" };
}
