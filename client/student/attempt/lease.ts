import { closedReload } from "./closing";
import type { SessionCore } from "./core";
import type { LeaseEvent, LeaseState } from "./leaseStep";
import { leaseStep } from "./leaseStep";
import { persistSafely, rememberOpen, storeGrant } from "./persistence";
import { readAttemptView } from "../../core/service";

// The writer lease of a class test: taking it over, and learning it was lost. leaseStep decides;
// this runs its effects against the session, the store and the service.

export async function takeOver(s: SessionCore): Promise<boolean> {
  if (!s.active || !s.inProgress) return false;
  return run(s, { kind: "takeOver" });
}

export async function leaseHolderRefresh(s: SessionCore): Promise<void> {
  await run(s, { kind: "lost" });
}

async function run(s: SessionCore, first: LeaseEvent): Promise<boolean> {
  // What the step carries between events that the session does not hold.
  let local: Pick<LeaseState, "draftsHeld" | "taking"> = { draftsHeld: false, taking: null };
  let event: LeaseEvent | null = first;
  while (event) {
    const state: LeaseState = {
      held: s.held,
      writerGranted: s.writerGranted,
      earlierSavesFenced: s.earlierSavesFenced,
      generation: s.generation,
      grantToPersist: s.grantToPersist,
      ...local,
    };
    const out = leaseStep(state, event);
    const { draftsHeld, taking, ...onSession } = out.state;
    Object.assign(s, onSession);
    local = { draftsHeld, taking };
    event = null;
    for (const e of out.effects) {
      switch (e.kind) {
        case "sendTakeOver": {
          const res = await s.deps.gateway.takeOver(s.deps.schoolId, s.attemptId);
          if (!s.active) return false;
          const view = res.ok ? readAttemptView(res.value) : res;
          event = view.ok
            ? { kind: "tookOver", view: view.value }
            : { kind: "takeOverRefused", code: view.error.code };
          break;
        }
        case "reread": {
          const read = await s.reread();
          if (!s.active) return false;
          event = { kind: "attemptRead", read: read.ok ? read.value : null };
          break;
        }
        case "takeRead":
          s.realignTo(e.read);
          // Taken back from another device that wrote since: a send of this device's with no
          // reply may have landed and been written over, which the base alone cannot show.
          s.compareWith(e.read, { withMarks: true }, e.writerEpoch);
          event = { kind: "tookOverTaken" };
          break;
        case "takeReread":
          s.takeReread(e.read);
          event = { kind: "lostReadTaken" };
          break;
        case "takeClock":
          s.takeClock(e.read);
          break;
        case "storeGrant": {
          const stored = await storeGrant(s, e.view, "takeover");
          if (!s.active) return false;
          event = { kind: "grantStored", stored };
          break;
        }
        case "rememberOpen":
          await rememberOpen(s);
          break;
        case "persistCopy":
          await persistSafely(s);
          if (!s.active) return false;
          break;
        case "reloadClosed":
          await closedReload(s);
          break;
        case "refreshHolder":
          await leaseHolderRefresh(s);
          break;
        case "notify":
          if (s.active) s.notify();
          break;
        case "flush":
          await s.flush();
          break;
        case "done":
          return e.took && s.active;
      }
    }
  }
  return false;
}
