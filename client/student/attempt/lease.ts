import * as Q from "../sync/queue";
import { closedReload } from "./closing";
import type { SessionCore } from "./core";
import { persistSafely, rememberOpen, storeGrant } from "./persistence";
import { discardDrafts, holdDrafts } from "./held";
import { readAttemptView } from "../../core/service";

// The writer lease of a class test: taking it over, learning it was lost, and watching, without
// it, for the device that holds it to hand the test in.

export async function takeOver(s: SessionCore): Promise<boolean> {
  if (!s.active || !s.inProgress) return false;
  const res = await s.deps.gateway.takeOver(s.deps.schoolId, s.attemptId);
  if (!s.active) return false;
  const view = res.ok ? readAttemptView(res.value) : res;
  if (!view.ok) {
    const kind = Q.failureKindOf(view.error.code);
    if (kind === "attempt_closed") await closedReload(s);
    else if (kind === "lease_lost") {
      s.queue = Q.fail(s.queue, "lease_lost");
      s.grantToPersist = null;
      await leaseHolderRefresh(s);
    }
    if (s.active) s.notify();
    return false;
  }
  s.generation += 1;
  // Whatever was typed and not committed belongs to the lease this takeover ends.
  s.held = discardDrafts(s.held);
  s.realignTo(view.value);
  // Taken back from another device that wrote since: a send of this device's with no reply may
  // have landed and been written over, which the base alone cannot show.
  s.compareWith(view.value, { withMarks: true }, view.value.attempt.writerEpoch);
  s.writerGranted = true;
  s.earlierSavesFenced = true;
  s.takeClock(view.value);
  s.queue = Q.rebase(s.queue, view.value.attempt.revision);
  if (!(await storeGrant(s, view.value, "takeover")))
    s.grantToPersist = { view: view.value, source: "takeover" };
  if (!s.active) return false;
  await rememberOpen(s);
  await persistSafely(s);
  if (!s.active) return false;
  s.notify();
  await s.flush();
  return s.active;
}

export async function leaseHolderRefresh(s: SessionCore): Promise<void> {
  s.dropGrant();
  const drafts = holdDrafts(s.held);
  if (drafts) s.held = drafts;
  const dropped = drafts !== null;
  const read = await s.reread();
  if (!s.active) return;
  if (!read.ok) {
    if (dropped) await persistSafely(s);
    return;
  }
  if (read.value.attempt.state !== "in_progress") {
    await closedReload(s);
    return;
  }
  s.takeReread(read.value);
  s.queue = { ...s.queue, revision: read.value.attempt.revision };
  await persistSafely(s);
}
