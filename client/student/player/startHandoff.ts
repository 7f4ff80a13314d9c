import { parseTime } from "../../core/i18n/dates";
import type { AttemptView } from "../../core/service";

// A class test started on this device whose writer grant could not be stored (or whose start
// finished after the student left the list) is remembered here for the rest of the run, so that
// opening it still hands this device the lease it was given instead of leaving it read-only.
// Each view is kept with the service's clock offset at the start, so a view opened later
// carries the service time of its opening rather than the start's.
const started = new Map<string, { view: AttemptView; offsetMs: number }>();

const keyOf = (schoolId: string, membershipId: string | null, attemptId: string) =>
  JSON.stringify([schoolId, membershipId, attemptId]);

export function keepStartedView(
  schoolId: string,
  membershipId: string | null,
  view: AttemptView,
  now: number = Date.now(),
): void {
  const serverTime = parseTime(view.serverTime);
  started.set(keyOf(schoolId, membershipId, view.attempt.id), {
    view,
    offsetMs: serverTime === null ? 0 : serverTime - now,
  });
}

export function startedView(
  schoolId: string,
  membershipId: string | null,
  attemptId: string,
  now: number = Date.now(),
): AttemptView | null {
  const kept = started.get(keyOf(schoolId, membershipId, attemptId));
  if (!kept) return null;
  return { ...kept.view, serverTime: new Date(now + kept.offsetMs).toISOString() };
}

export function forgetStartedView(
  schoolId: string,
  membershipId: string | null,
  attemptId: string,
): void {
  started.delete(keyOf(schoolId, membershipId, attemptId));
}

/**
 * The view to open: the fresh read, carrying the start's grant while the lease is still the one
 * the start handed out; the start's own view when the read failed.
 */
export function withStartedGrant(
  fresh: AttemptView | null,
  start: AttemptView | null,
): AttemptView | null {
  if (!start) return fresh;
  if (!fresh) return start.attempt.state === "in_progress" ? start : null;
  // The lease is the epoch, whatever became of the paper's questions since.
  const same = fresh.attempt.writerEpoch === start.attempt.writerEpoch;
  return same && fresh.attempt.state === "in_progress" ? { ...fresh, writerGranted: true } : fresh;
}
