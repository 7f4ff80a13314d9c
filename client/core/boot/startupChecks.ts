import { readAccount } from "../gates/account";
import { checkCompatibility, type CompatibilityOutcome } from "../gates/compatibility";
import type { SignOutChoice } from "../gates/signOut";
import type { Result } from "../result";
import type { AccountMembership } from "../service";
import { HOME } from "../frame/routes";
import { keyringFailureCode } from "../store/keyringFailure";
import type { DeviceRecords } from "./appParts";
import { withinStartupBound, type TaskTracker } from "./bounds";
import { MEMBERSHIP_KEY, pickMembership } from "./membership";
import { ENDED } from "./signOutSteps";
import type { CheckOption, SessionDeps, SessionState, SessionView } from "./sessionTypes";

const ENDS_SESSION = new Set(["UNAUTHENTICATED", "ACCOUNT_INACTIVE"]);

/** What one run of the checks may read and change of the session it runs in. */
export interface CheckRun {
  options: SessionDeps;
  device: DeviceRecords;
  tracker: TaskTracker;
  quickMs: number;
  longMs: number;
  storeMs: number;
  /** False once the epoch moved on, the root went away or a sign-out began. */
  current(): boolean;
  setState(state: SessionState): void;
  publish(change: Partial<SessionView>): void;
  /** The version the service asked for, kept for after a sign-out; null when none is due. */
  setMinimum(minimum: string | null): void;
  signedIn(): void;
  signOut(choice: SignOutChoice): Promise<void>;
  /** The service is out of reach: true when a role goes on offline instead of the error. */
  goOnOffline(): Promise<boolean>;
}

/**
 * The start-up checks in their order: membership writes, compatibility, identity, account,
 * membership, school locale, then the open test to resume. Each step that waits checks the run
 * is still current before it changes anything.
 */
export async function runStartupChecks(run: CheckRun, option?: CheckOption): Promise<void> {
  const { current, tracker, quickMs, longMs, storeMs } = run;
  const { deps, locale } = run.options;
  run.setState({ kind: "boot" });
  try {
    await withinStartupBound(() => tracker.settle(), longMs);
    if (!current()) return;

    let compatibility: CompatibilityOutcome;
    try {
      compatibility = await withinStartupBound(
        () => checkCompatibility(deps.api, deps.app),
        quickMs,
      );
    } catch {
      compatibility = { kind: "ok" };
    }
    if (!current()) return;
    if (compatibility.kind === "update_required") {
      run.setMinimum(compatibility.minimum);
      run.setState({ kind: "update", minimum: compatibility.minimum });
      return;
    }
    run.setMinimum(null);

    const signedIn = await withinStartupBound(() => deps.identity.isSignedIn(), storeMs);
    if (!current()) return;
    if (!signedIn) {
      void run.signOut({ keepPublic: true, reason: "session_ended" });
      return;
    }

    run.signedIn();
    const marker = locale.controller.captureAccountRead();
    const read = await withinStartupBound(() => readAccount(deps.api), longMs);
    if (!current()) return;
    if (read.kind === "error") {
      if (read.code !== null && ENDS_SESSION.has(read.code)) void run.signOut(ENDED);
      else if (read.code !== null || !(await run.goOnOffline())) {
        if (current()) run.setState({ kind: "error", code: read.code });
      }
      return;
    }

    const account = read.account;
    locale.controller.acceptAccount(account, marker);
    run.publish({ account });
    if (read.kind === "gate") {
      run.setState({ kind: "activate", account });
      return;
    }
    if (read.eligibility.kind !== "eligible") {
      run.setState({ kind: "gate", gate: read.eligibility.kind });
      return;
    }
    const usable = read.eligibility.memberships;

    if (option && "forceChoice" in option) {
      await withinStartupBound(() => tracker.run(() => deps.store.remove(MEMBERSHIP_KEY)), longMs);
      if (!current()) return;
      if (usable.length > 1) {
        run.setState({ kind: "choose", memberships: usable });
        return;
      }
    }

    const selected = option && "select" in option ? option.select : null;
    let member: AccountMembership | null;
    if (selected !== null) {
      member = usable.find((entry) => entry.membershipId === selected) ?? null;
    } else {
      const stored = await withinStartupBound(() => deps.store.get(MEMBERSHIP_KEY), longMs);
      if (!current()) return;
      member = pickMembership(usable, stored);
    }
    if (!member) {
      run.setState({ kind: "choose", memberships: usable });
      return;
    }
    if (selected !== null) {
      await withinStartupBound(
        () => tracker.run(() => deps.store.set(MEMBERSHIP_KEY, selected)),
        longMs,
      );
      if (!current()) return;
    }

    if (account.preferredLocale === null || account.preferredLocale === undefined) {
      const schoolMarker = locale.controller.captureAccountRead();
      let school: Result<string> | null = null;
      try {
        school = await withinStartupBound(() => deps.schoolLocale.get(member.schoolId), quickMs);
      } catch {
        school = null;
      }
      if (!current()) return;
      if (school?.ok) {
        locale.controller.acceptSchoolLocale(account.appUserId, school.value, schoolMarker);
      }
    }

    const readPointer =
      run.options.readPointer ??
      ((membershipId: string) => run.device.resumeAttempt(deps.store, membershipId));
    const pointer = await withinStartupBound(() => readPointer(member.membershipId), longMs);
    if (!current()) return;
    const resumes =
      pointer !== null && pointer.schoolId === member.schoolId && member.role === "student";
    run.publish({
      route: resumes ? { name: "exam", params: { attemptId: pointer.attemptId } } : HOME,
    });
    deps.labOutbox.setMember(member.membershipId);
    run.setState({ kind: "ready", member, usable: usable.length });
  } catch (error) {
    // A keyring that cannot give the store its key is named, for whoever fixes the computer.
    const code = keyringFailureCode(error) ?? "INTERNAL_ERROR";
    if (current()) run.setState({ kind: "error", code });
  }
}
