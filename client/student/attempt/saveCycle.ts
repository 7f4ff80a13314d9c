import { closedReload } from "./closing";
import { takeRead } from "./conflictSteps";
import type { SessionCore } from "./core";
import { leaseHolderRefresh } from "./lease";
import { persistSafely } from "./persistence";
import type { SaveEvent, SaveReply, SaveRun, SaveState } from "./saveStep";
import { newRun, saveStep } from "./saveStep";
import { readSaveAck } from "../../core/service";

// One run of the send loop: batches go out back to back until the queue is empty or a refusal
// stops the run. saveStep decides; this runs its effects against the session, the store and the
// service, and feeds back what they learn. Every wait is here, so the session is checked for
// being closed after each one.
export async function saveCycle(s: SessionCore): Promise<void> {
  let run = newRun();
  let event: SaveEvent | null = { kind: "ready" };
  while (event) {
    const out = saveStep(stateOf(s, run), event);
    run = out.state.run;
    take(s, out.state);
    event = null;
    for (const e of out.effects) {
      switch (e.kind) {
        case "notify":
          s.notify();
          break;
        case "persistCopy": {
          const written = await persistSafely(s);
          if (!s.active) return;
          if (e.report) event = { kind: "copyWritten", written };
          break;
        }
        case "sendBatch": {
          const firstSent = s.sent.remember(e.batch);
          const res = await s.deps.gateway.save(s.deps.schoolId, s.attemptId, e.request);
          if (!s.active) return;
          let reply: SaveReply;
          if (res.ok) {
            const ack = readSaveAck(res.value);
            reply = ack.ok
              ? { kind: "saved", revision: ack.value.revision, acceptedAt: ack.value.acceptedAt }
              : { kind: "unreadable", code: ack.error.code };
          } else {
            reply =
              res.error.code === null
                ? { kind: "noReply" }
                : { kind: "refused", code: res.error.code };
          }
          event = { kind: "saveAnswered", reply, firstSent };
          break;
        }
        case "reread": {
          const read = await s.reread();
          if (!s.active) return;
          event = { kind: "rereadAnswered", read: read.ok ? read.value : null };
          break;
        }
        case "takeRead":
          event = { kind: "readTaken", conflicts: takeRead(s, e.read, e.withMarks) };
          break;
        case "adoptView":
          s.adopt(s.view, e.writerEpoch);
          break;
        case "dropGrant":
          s.dropGrant();
          break;
        case "countFailure":
          s.countFailure();
          break;
        case "reloadClosed":
          await closedReload(s);
          if (!s.active) return;
          break;
        case "refreshLeaseHolder":
          await leaseHolderRefresh(s);
          if (!s.active) return;
          break;
        case "runAgain":
          s.flushAgain = true;
          break;
        case "forgetSent":
          s.sent.forget(e.sent);
          break;
        case "sentAccepted":
          s.sent.accepted(e.batch);
          break;
        case "recordRefusal":
          s.held = {
            ...s.held,
            refusalCodes: new Map(s.refusalCodes).set(e.itemIndex, e.code),
          };
          break;
        case "next":
          event = { kind: "ready" };
          break;
        case "stop":
          return;
      }
    }
  }
}

function stateOf(s: SessionCore, run: SaveRun): SaveState {
  return {
    queue: s.queue,
    view: s.view,
    failures: s.failures,
    retryAt: s.retryAt,
    earlierSavesFenced: s.earlierSavesFenced,
    generation: s.generation,
    classTest: s.isClassTest,
    canSave: s.canSave(),
    run,
  };
}

function take(s: SessionCore, state: SaveState): void {
  s.queue = state.queue;
  s.view = state.view;
  s.failures = state.failures;
  s.retryAt = state.retryAt;
  s.earlierSavesFenced = state.earlierSavesFenced;
}
