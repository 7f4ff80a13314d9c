import type { AppDeps } from "../../core/boot/appDeps";
import type { OfflineSitting } from "../../core/boot/appParts";
import { parseTime } from "../../core/i18n/dates";
import { activeAttemptKey, parseActiveAttempt } from "../attempt/records";
import { bounded } from "../sync/store";
import { OfflineSittingScreen, type FoundSitting } from "./OfflineSittingScreen";
import { readPaper } from "./paperCopy";

/**
 * The test the active-attempt pointer names, when its paper was kept here for this very sign-in
 * and its deadline, on the service's last known clock, has not passed. The service's time is the
 * furthest of its last reading carried forward by the computer's clock and the floor kept with
 * the paper: a computer clock set back gives no time back.
 */
export async function findSitting(
  deps: Pick<AppDeps, "store" | "now">,
  signedIn: string,
): Promise<FoundSitting | null> {
  const read = await bounded(() => deps.store.get(activeAttemptKey));
  const pointer = read.ok ? parseActiveAttempt(read.value) : null;
  if (!pointer) return null;
  const paper = await readPaper(deps.store, pointer.attemptId);
  if (!paper) return null;
  const { head, view } = paper;
  const membershipId = pointer.membershipId ?? null;
  if (
    head.signedIn !== signedIn ||
    head.schoolId !== pointer.schoolId ||
    head.membershipId !== membershipId ||
    view.attempt.purpose !== "assignment" ||
    view.attempt.state !== "in_progress"
  )
    return null;
  const serviceNow = Math.max(head.clock.floorMs, deps.now() + head.clock.offsetMs);
  const deadline = view.attempt.expiresAt === null ? null : parseTime(view.attempt.expiresAt);
  if (deadline !== null && serviceNow >= deadline) return null;
  return {
    view: { ...view, serverTime: new Date(serviceNow).toISOString() },
    schoolId: head.schoolId,
    membershipId,
  };
}

/** The student's answer to a start that cannot reach the service: the open test, offline. */
export async function studentOfflineStart(
  deps: AppDeps,
  signedIn: string,
): Promise<OfflineSitting | null> {
  const found = await findSitting(deps, signedIn);
  if (!found) return null;
  return {
    key: found.view.attempt.id,
    Screen: () => <OfflineSittingScreen deps={deps} found={found} signedIn={signedIn} />,
  };
}
