import { readAccount } from "../gates/account";
import { checkCompatibility, type CompatibilityOutcome } from "../gates/compatibility";
import { runSignOutProcedure, type SignOutChoice, type SignOutReason } from "../gates/signOut";
import type { ActiveAttemptPointer } from "../gates/openAttempt";
import type { Locale } from "../i18n/locale";
import type { LocaleController } from "../i18n/localeController";
import type { Result } from "../result";
import type { Account, AccountMembership } from "../service";
import { HOME, type Route } from "../frame/routes";
import { keyringFailureCode } from "../store/keyringFailure";
import type { AppDeps } from "./appDeps";
import { NO_DEVICE_RECORDS, type DeviceRecords } from "./appParts";
import {
  createTaskTracker,
  QUICK_BOUND_MS,
  STARTUP_BOUND_MS,
  withinStartupBound,
  type TaskTracker,
} from "./bounds";

export const MEMBERSHIP_KEY = "vx.membership";
export const OUTBOX_INTERVAL_MS = 15000;

export type { Route };
export { HOME };

export type SessionState =
  | { kind: "boot" }
  | { kind: "update"; minimum: string }
  | { kind: "signed_out" }
  | { kind: "error"; code: string | null }
  | { kind: "gate"; gate: "web_only" | "no_membership" }
  | { kind: "activate"; account: Account }
  | { kind: "choose"; memberships: AccountMembership[] }
  | { kind: "ready"; member: AccountMembership; usable: number };

/** A user's own sign-out with answers still on the device: first sending, then asking. */
/** What is still on this device and not at the school: answers and lab mode notes (null: unknown). */
export interface LeftUnsent {
  unsent: number | null;
  events: number | null;
}

export type SignOutPrompt = { phase: "sending" } | ({ phase: "confirm" } & LeftUnsent);

export interface SessionView {
  readonly state: SessionState;
  readonly route: Route;
  /** Changes whenever a screen must be built afresh (the update screen keys on it). */
  readonly epoch: number;
  readonly account: Account | null;
  readonly prompt: SignOutPrompt | null;
}

export type CheckOption = { select: string } | { forceChoice: true };

/** The locale layer's part in start-up and sign-out. */
export interface SessionLocale {
  controller: Pick<LocaleController, "captureAccountRead" | "acceptAccount" | "acceptSchoolLocale">;
  prepareCleanup(): Promise<void>;
  /** After sign-out: the kept locale or English, and without keep also the light appearance. */
  resetDevice(keep: boolean, locale: Locale | null): void;
}

export interface SessionDeps {
  deps: Pick<
    AppDeps,
    | "api"
    | "store"
    | "identity"
    | "labOutbox"
    | "app"
    | "connectivity"
    | "onShellEvent"
    | "schoolLocale"
    | "now"
  >;
  locale: SessionLocale;
  /** What the roles keep on this device: open tests, unsent answers, lab records. */
  device?: DeviceRecords;
  signOutProcedure?: (choice: SignOutChoice) => Promise<Locale | null>;
  readPointer?: (membershipId: string) => Promise<ActiveAttemptPointer | null>;
  unsent?: { count(): Promise<number | null>; send(): Promise<void> };
  tracker?: TaskTracker;
  quickBoundMs?: number;
  longBoundMs?: number;
  outboxIntervalMs?: number;
}

const ENDS_SESSION = new Set(["UNAUTHENTICATED", "ACCOUNT_INACTIVE"]);
const USER_SIGN_OUT: SignOutChoice = { keepPublic: false, reason: "user" };
const ENDED: SignOutChoice = { keepPublic: false, reason: "session_ended" };

/** The stored membership when it is still usable, else the only one; null means ask. */
export function pickMembership(
  usable: readonly AccountMembership[],
  stored: string | null,
): AccountMembership | null {
  const named = stored === null ? undefined : usable.find((entry) => entry.membershipId === stored);
  if (named) return named;
  return usable.length === 1 ? (usable[0] ?? null) : null;
}

/**
 * The state machine behind the session root. Every check runs under an epoch: a step that finds
 * the epoch moved on, the root gone or a sign-out under way stops without effect, so late
 * answers never change what the user sees.
 */
export class SessionController {
  private view: SessionView = {
    state: { kind: "boot" },
    route: HOME,
    epoch: 0,
    account: null,
    prompt: null,
  };
  private readonly listeners = new Set<() => void>();
  private epoch = 0;
  private live = false;
  private signOutTask: Promise<void> | null = null;
  private signOutPending = false;
  private signingOutMember: string | null = null;
  private keptChoice: SignOutChoice = ENDED;
  private signedOutReached = false;
  private minimum: string | null = null;
  private promptTicket = 0;
  private stopShellEvents: (() => void) | null = null;
  private stopOutbox: (() => void) | null = null;
  private readonly tracker: TaskTracker;
  private readonly quickMs: number;
  private readonly longMs: number;
  private readonly device: DeviceRecords;

  constructor(private readonly options: SessionDeps) {
    this.tracker = options.tracker ?? createTaskTracker();
    this.quickMs = options.quickBoundMs ?? QUICK_BOUND_MS;
    this.longMs = options.longBoundMs ?? STARTUP_BOUND_MS;
    this.device = options.device ?? NO_DEVICE_RECORDS;
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getView = (): SessionView => this.view;

  /** Membership writes go through here so that later checks and sign-out wait for them. */
  get membershipWrites(): TaskTracker {
    return this.tracker;
  }

  start(): void {
    if (this.live) return;
    this.live = true;
    this.stopShellEvents = this.options.deps.onShellEvent((event) => {
      if (event === "update_required") this.onUpdateRequired();
      else this.onUnauthenticated();
    });
    void this.runChecks();
  }

  dispose(): void {
    this.live = false;
    this.epoch += 1;
    this.promptTicket += 1;
    this.stopShellEvents?.();
    this.stopShellEvents = null;
    this.leaveReady();
  }

  navigate(route: Route): void {
    if (!this.live) return;
    this.publish({ route });
  }

  async runChecks(option?: CheckOption): Promise<void> {
    if (this.signOutTask || this.signOutPending) return this.signOut(this.keptChoice);
    const epoch = ++this.epoch;
    const current = () =>
      this.live && this.epoch === epoch && !this.signOutTask && !this.signOutPending;
    const { deps, locale } = this.options;
    this.setState({ kind: "boot" });
    try {
      await this.bounded(() => this.tracker.settle(), this.longMs);
      if (!current()) return;

      let compatibility: CompatibilityOutcome;
      try {
        compatibility = await this.bounded(
          () => checkCompatibility(deps.api, deps.app),
          this.quickMs,
        );
      } catch {
        compatibility = { kind: "ok" };
      }
      if (!current()) return;
      if (compatibility.kind === "update_required") {
        this.minimum = compatibility.minimum;
        this.setState({ kind: "update", minimum: compatibility.minimum });
        return;
      }
      this.minimum = null;

      const signedIn = await this.bounded(() => deps.identity.isSignedIn(), this.longMs);
      if (!current()) return;
      if (!signedIn) {
        void this.signOut({ keepPublic: true, reason: "session_ended" });
        return;
      }

      this.signedOutReached = false;
      const marker = locale.controller.captureAccountRead();
      const read = await this.bounded(() => readAccount(deps.api), this.longMs);
      if (!current()) return;
      if (read.kind === "error") {
        if (read.code !== null && ENDS_SESSION.has(read.code)) void this.signOut(ENDED);
        else this.setState({ kind: "error", code: read.code });
        return;
      }

      const account = read.account;
      locale.controller.acceptAccount(account, marker);
      this.publish({ account });
      if (read.kind === "gate") {
        this.setState({ kind: "activate", account });
        return;
      }
      if (read.eligibility.kind !== "eligible") {
        this.setState({ kind: "gate", gate: read.eligibility.kind });
        return;
      }
      const usable = read.eligibility.memberships;

      if (option && "forceChoice" in option) {
        await this.bounded(
          () => this.tracker.run(() => deps.store.remove(MEMBERSHIP_KEY)),
          this.longMs,
        );
        if (!current()) return;
        if (usable.length > 1) {
          this.setState({ kind: "choose", memberships: usable });
          return;
        }
      }

      const selected = option && "select" in option ? option.select : null;
      let member: AccountMembership | null;
      if (selected !== null) {
        member = usable.find((entry) => entry.membershipId === selected) ?? null;
      } else {
        const stored = await this.bounded(() => deps.store.get(MEMBERSHIP_KEY), this.longMs);
        if (!current()) return;
        member = pickMembership(usable, stored);
      }
      if (!member) {
        this.setState({ kind: "choose", memberships: usable });
        return;
      }
      if (selected !== null) {
        await this.bounded(
          () => this.tracker.run(() => deps.store.set(MEMBERSHIP_KEY, selected)),
          this.longMs,
        );
        if (!current()) return;
      }

      if (account.preferredLocale === null || account.preferredLocale === undefined) {
        const schoolMarker = locale.controller.captureAccountRead();
        let school: Result<string> | null = null;
        try {
          school = await this.bounded(() => deps.schoolLocale.get(member.schoolId), this.quickMs);
        } catch {
          school = null;
        }
        if (!current()) return;
        if (school?.ok) {
          locale.controller.acceptSchoolLocale(account.appUserId, school.value, schoolMarker);
        }
      }

      const readPointer =
        this.options.readPointer ??
        ((membershipId: string) => this.device.resumeAttempt(deps.store, membershipId));
      const pointer = await this.bounded(() => readPointer(member.membershipId), this.longMs);
      if (!current()) return;
      const resumes =
        pointer !== null && pointer.schoolId === member.schoolId && member.role === "student";
      this.publish({
        route: resumes ? { name: "exam", params: { attemptId: pointer.attemptId } } : HOME,
      });
      deps.labOutbox.setMember(member.membershipId);
      this.setState({ kind: "ready", member, usable: usable.length });
    } catch (error) {
      // A keyring that cannot give the store its key is named, for whoever fixes the computer.
      const code = keyringFailureCode(error) ?? "INTERNAL_ERROR";
      if (current()) this.setState({ kind: "error", code });
    }
  }

  async signOut(choice: SignOutChoice): Promise<void> {
    if (!this.signOutTask) {
      this.signingOutMember = this.currentMember ?? this.signingOutMember;
      this.epoch += 1;
      this.promptTicket += 1;
      // A sign-out the user asked for stays one even when a later retry comes from elsewhere:
      // its wipe must not turn into one that keeps answers.
      const reason: SignOutReason =
        this.signOutPending && this.keptChoice.reason === "user" ? "user" : choice.reason;
      this.keptChoice = { keepPublic: choice.keepPublic, reason };
      this.signOutPending = true;
      this.publish({ prompt: null });
      const task = this.runSignOutTask(this.keptChoice).finally(() => {
        if (this.signOutTask === task) this.signOutTask = null;
      });
      this.signOutTask = task;
    }
    if (this.live) this.setState({ kind: "boot" });
    const task = this.signOutTask;
    try {
      await this.bounded(() => task, this.longMs);
    } catch {
      if (this.live && this.signOutTask === task)
        this.setState({ kind: "error", code: "INTERNAL_ERROR" });
    }
  }

  /**
   * The sign-out of the person at the keyboard. Answers and lab mode notes still on the device
   * are sent first; if some remain, the user is asked before they are wiped.
   */
  async requestSignOut(): Promise<void> {
    // The user already answered for a sign-out of theirs that failed; it is simply run again.
    if (this.signOutTask || (this.signOutPending && this.keptChoice.reason === "user")) {
      return this.signOut(USER_SIGN_OUT);
    }
    const ticket = ++this.promptTicket;
    const asking = () => this.live && ticket === this.promptTicket && !this.signOutTask;
    let left = await this.countLeft();
    if (!asking()) return;
    if (left.unsent === 0 && left.events === 0) return this.signOut(USER_SIGN_OUT);

    this.publish({ prompt: { phase: "sending" } });
    const { labOutbox } = this.options.deps;
    const sending = [
      left.unsent === 0 ? null : this.sendUnsent(),
      left.events === 0 ? null : Promise.resolve().then(() => labOutbox.flush({ now: true })),
    ];
    try {
      await this.bounded(() => Promise.allSettled(sending), this.longMs);
    } catch {
      // Whatever could not be sent is counted again below.
    }
    if (!asking()) return;
    left = await this.countLeft();
    if (!asking()) return;
    if (left.unsent === 0 && left.events === 0) {
      this.publish({ prompt: null });
      return this.signOut(USER_SIGN_OUT);
    }
    this.publish({ prompt: { phase: "confirm", ...left } });
  }

  confirmSignOut(): Promise<void> {
    if (this.view.prompt?.phase !== "confirm") return Promise.resolve();
    return this.signOut(USER_SIGN_OUT);
  }

  cancelSignOut(): void {
    this.promptTicket += 1;
    this.publish({ prompt: null });
  }

  private async runSignOutTask(choice: SignOutChoice): Promise<void> {
    const { deps, locale } = this.options;
    try {
      await Promise.allSettled([
        Promise.resolve().then(() => locale.prepareCleanup()),
        this.tracker.settle(),
        Promise.resolve().then(() => deps.labOutbox.flush()),
      ]);
      const member = this.signingOutMember;
      const procedure =
        this.options.signOutProcedure ??
        ((given: SignOutChoice) =>
          runSignOutProcedure(
            {
              ...deps,
              keptOnInvoluntaryEnd: (key) => this.device.keptOnInvoluntaryEnd(key),
              keepOthers: () => this.device.othersRecords(deps.store, member),
            },
            given,
          ));
      const kept = await procedure(choice);
      this.signOutPending = false;
      this.signedOutReached = true;
      deps.labOutbox.setMember(null);
      if (!this.live) return;
      locale.resetDevice(choice.keepPublic, kept);
      this.publish({ route: HOME, account: null });
      this.setState(
        this.minimum !== null ? { kind: "update", minimum: this.minimum } : { kind: "signed_out" },
      );
    } catch {
      if (this.live) this.setState({ kind: "error", code: "INTERNAL_ERROR" });
    }
  }

  private onUpdateRequired() {
    if (!this.live || this.signOutTask || this.signOutPending) return;
    this.minimum ??= "";
    // Requests made by the update screen itself answer 426 too; rebuilding the screen on each
    // would start its checks again and loop, so an update screen only takes the new minimum.
    if (this.view.state.kind === "update") {
      if (this.view.state.minimum !== this.minimum)
        this.setState({ kind: "update", minimum: this.minimum });
      return;
    }
    this.epoch += 1;
    this.setState({ kind: "update", minimum: this.minimum });
  }

  private onUnauthenticated() {
    if (!this.live) return;
    if (!this.signedOutReached || this.signOutTask || this.signOutPending) void this.signOut(ENDED);
  }

  // The member signed in here when a sign-out starts; records of other members stay for them.
  private get currentMember(): string | null {
    const state = this.view.state;
    return state.kind === "ready" ? state.member.membershipId : null;
  }

  private async countLeft(): Promise<LeftUnsent> {
    const [unsent, events] = await Promise.all([this.countUnsent(), this.countEvents()]);
    return { unsent, events };
  }

  // Lab mode notes that would go out under the member signing out; another member's wait for them.
  private async countEvents(): Promise<number | null> {
    const { labOutbox } = this.options.deps;
    const member = this.currentMember;
    try {
      return await this.bounded(() => labOutbox.pending(member), this.longMs);
    } catch {
      return null;
    }
  }

  private async countUnsent(): Promise<number | null> {
    try {
      const member = this.currentMember;
      const counter =
        this.options.unsent?.count ??
        (() => this.device.countUnsent(this.options.deps.store, member));
      return await this.bounded(counter, this.longMs);
    } catch {
      return null;
    }
  }

  private sendUnsent(): Promise<void> {
    const { deps } = this.options;
    return this.options.unsent?.send() ?? this.device.sendUnsent(deps, this.currentMember);
  }

  private bounded<T>(task: () => Promise<T>, limitMs: number): Promise<T> {
    return withinStartupBound(task, limitMs);
  }

  private setState(state: SessionState) {
    const wasReady = this.view.state.kind === "ready";
    this.publish({ state, epoch: this.epoch });
    if (state.kind === "ready" && !wasReady) this.enterReady();
    else if (state.kind !== "ready" && wasReady) this.leaveReady();
  }

  private publish(change: Partial<SessionView>) {
    this.view = { ...this.view, ...change };
    for (const listener of [...this.listeners]) listener();
  }

  private enterReady() {
    const { labOutbox, connectivity } = this.options.deps;
    const deliver = () => {
      void Promise.resolve()
        .then(() => labOutbox.flush())
        .catch(() => undefined);
    };
    deliver();
    const stopConnectivity = connectivity.subscribe((online) => {
      if (online) deliver();
    });
    const timer = setInterval(deliver, this.options.outboxIntervalMs ?? OUTBOX_INTERVAL_MS);
    this.stopOutbox = () => {
      clearInterval(timer);
      stopConnectivity();
    };
  }

  private leaveReady() {
    this.stopOutbox?.();
    this.stopOutbox = null;
  }
}
