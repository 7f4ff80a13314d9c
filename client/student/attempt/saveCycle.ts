import * as Q from "../sync/queue";
import type { FailureKind } from "../sync/queue";
import { closedReload } from "./closing";
import { revisionReread, selectionReread, stopWithFailure } from "./conflictSteps";
import type { SessionCore } from "./core";
import { leaseHolderRefresh } from "./lease";
import { persistSafely } from "./persistence";
import type { SaveResponsesRequest } from "../../core/service";
import { readSaveAck } from "../../core/service";

// One run of the send loop: batches go out back to back until the queue is empty or a refusal
// stops the run.
export async function saveCycle(s: SessionCore): Promise<void> {
  let rereads = 0;
  for (;;) {
    if (!s.canSave()) return;
    // With nothing queued, a session that may still meet an earlier save sends an empty batch:
    // accepted, it shuts that save out; refused as a conflict, the re-read shows it.
    const batch = Q.takeBatch(s.queue) ?? (s.earlierSavesFenced ? null : Q.takeEmptyBatch(s.queue));
    if (!batch) return;
    const generation = s.generation;
    s.queue = batch.queue;
    s.notify();
    // In a class test a copy that cannot be written does not hold the batch back: the service
    // holding the answer beats nobody holding it, and the writer epoch later tells this
    // device's own sends from another's. Practice has no epoch, so there nothing leaves that
    // no copy holds; the warning shows and the write is retried meanwhile.
    const written = await persistSafely(s);
    if (!s.active) return;
    if (generation !== s.generation) return requeue(s);
    if (!written && !s.isClassTest && (batch.answers.length > 0 || batch.marks.length > 0)) {
      s.queue = Q.fail(s.queue, "unknown");
      s.countFailure();
      s.notify();
      return;
    }
    const request: SaveResponsesRequest = {
      expectedRevision: s.queue.revision,
      responses: batch.answers,
    };
    if (s.isClassTest) request.writerEpoch = s.view.attempt.writerEpoch;
    if (batch.marks.length > 0) request.selections = batch.marks;
    const firstSent = s.sent.remember(batch);
    const res = await s.deps.gateway.save(s.deps.schoolId, s.attemptId, request);
    if (!s.active) return;
    // A refused batch changed nothing, so what it was first to send cannot be found on the
    // service later as this device's: kept, another device's equal answer would pass unseen.
    // Only a revision conflict may answer a second copy of a batch whose first copy landed.
    if (!res.ok && res.error.code !== null && res.error.code !== "REVISION_CONFLICT")
      s.sent.forget(firstSent);
    if (generation !== s.generation) return requeue(s);
    const ack = res.ok ? readSaveAck(res.value) : res;
    if (ack.ok) {
      rereads = 0;
      s.failures = 0;
      s.retryAt = 0;
      s.earlierSavesFenced = true;
      applyAccepted(s, batch.answers, batch.marks, ack.value.revision);
      s.sent.accepted(batch);
      s.queue = Q.acknowledge(s.queue, ack.value.revision, ack.value.acceptedAt);
      await persistSafely(s);
      if (!s.active) return;
      s.notify();
      continue;
    }
    let kind: FailureKind = Q.failureKindOf(ack.error.code);
    // A batch without answers has no answer to set aside: its marks are kept (dropping them
    // would leave the screen's counted set unsaved while the status says saved) and it waits
    // for the backoff instead.
    if (kind === "rejected" && batch.answers.length === 0) kind = "unknown";
    if (kind === "rejected") {
      const single = batch.answers.length === 1 ? batch.answers[0]!.itemIndex : null;
      s.queue = Q.fail(s.queue, "rejected");
      if (single !== null && s.queue.rejected.has(single)) {
        s.refusalCodes.set(single, ack.error.code ?? "ANSWER_INVALID");
      }
      await persistSafely(s);
      if (!s.active) return;
      s.notify();
      continue;
    }
    if (kind === "selection_conflict") {
      s.queue = Q.fail(s.queue, "selection_conflict");
      s.queue = { ...s.queue, marks: Q.restoreMarks(s.queue, batch.marks) };
      // Shares the re-read limit with revision conflicts so a service that keeps refusing cannot spin us.
      if (rereads >= 3) {
        s.queue = { ...s.queue, failure: "unknown" };
        return stopWithFailure(s);
      }
      rereads += 1;
      if (!(await selectionReread(s))) return;
      continue;
    }
    if (kind === "revision_conflict" && rereads < 3) {
      rereads += 1;
      const outcome = await revisionReread(s);
      if (outcome === "continue") continue;
      if (outcome === "stop") return;
    }
    s.queue = Q.fail(s.queue, kind);
    if (kind === "attempt_closed") await closedReload(s);
    else if (kind === "lease_lost") await leaseHolderRefresh(s);
    else s.countFailure();
    if (s.active) s.notify();
    return;
  }
}

// The view or lease changed while the batch was out: it goes back to the queue and the loop
// runs again on what is now known.
function requeue(s: SessionCore): void {
  const failure = s.queue.failure;
  s.queue = { ...Q.fail(s.queue, "unknown"), failure };
  s.flushAgain = true;
  s.notify();
}

function applyAccepted(
  s: SessionCore,
  answers: Q.QueuedAnswer[],
  marks: Q.QueuedMark[],
  revision: number,
): void {
  const attempt = s.view.attempt;
  const next = attempt.items.map((_, i) => attempt.answers[i] ?? null);
  for (const a of answers) next[a.itemIndex] = a.answer;
  const marked = new Set(attempt.countMarked);
  for (const m of marks) {
    if (m.counted) marked.add(m.itemIndex);
    else marked.delete(m.itemIndex);
  }
  s.view = {
    ...s.view,
    attempt: {
      ...attempt,
      revision,
      answers: next,
      countMarked: [...marked].sort((a, b) => a - b),
    },
  };
}
