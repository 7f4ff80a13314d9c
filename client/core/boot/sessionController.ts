import type { SignOutChoice, SignOutReason } from "../gates/signOut";
import { HOME, type Route } from "../frame/routes";
import { NO_DEVICE_RECORDS, type DeviceRecords } from "./appParts";
import {
  createTaskTracker,
  QUICK_BOUND_MS,
  STARTUP_BOUND_MS,
  STORE_BOUND_MS,
  withinStartupBound,
  type TaskTracker,
} from "./bounds";
import { OUTBOX_INTERVAL_MS, startLabDelivery } from "./labDelivery";
import {
  countLeft,
  ENDED,
  sendUnsent,
  signOutProcedureFor,
  USER_SIGN_OUT,
  type LeftOnDevice,
} from "./signOutSteps";
import { signedInSession } from "./signedInSession";
import { runStartupChecks } from "./startupChecks";
import type { CheckOption, SessionDeps, SessionState, SessionView } from "./sessionTypes";

export { MEMBERSHIP_KEY, pickMembership } from "./membership";
export { OUTBOX_INTERVAL_MS };
export type {
  CheckOption,
  LeftUnsent,
  SessionDeps,
  SessionLocale,
  SessionState,
  SessionView,
  SignOutPrompt,
} from "./sessionTypes";

// What the checks end with while the service does not answer, or answers only that it is down.
function stillUnreachable(code: string | null): boolean {
  return code === null || code === "INTERNAL_ERROR" || code === "SERVICE_UNAVAILABLE";
}

export type { Route };
export { HOME };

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
  private readonly storeMs: number;
  private readonly device: DeviceRecords;

  constructor(private readonly options: SessionDeps) {
    this.tracker = options.tracker ?? createTaskTracker();
    this.quickMs = options.quickBoundMs ?? QUICK_BOUND_MS;
    this.longMs = options.longBoundMs ?? STARTUP_BOUND_MS;
    this.storeMs = options.storeBoundMs ?? STORE_BOUND_MS;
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
    await runStartupChecks(
      {
        options: this.options,
        device: this.device,
        tracker: this.tracker,
        quickMs: this.quickMs,
        longMs: this.longMs,
        storeMs: this.storeMs,
        current: () =>
          this.live && this.epoch === epoch && !this.signOutTask && !this.signOutPending,
        setState: (state) => this.setCheckedState(state),
        publish: (change) => this.publish(change),
        setMinimum: (minimum) => {
          this.minimum = minimum;
        },
        signedIn: () => {
          this.signedOutReached = false;
        },
        signOut: (choice) => this.signOut(choice),
        goOnOffline: () =>
          this.goOnOffline(
            () => this.live && this.epoch === epoch && !this.signOutTask && !this.signOutPending,
          ),
      },
      option,
    );
  }

  // While a role goes on offline, the checks run behind it: their loader never replaces it, and
  // an outcome that still says the service is out of reach keeps it. Any other outcome (signed
  // out, another account, a gate, the frame) takes over as it would at start.
  private setCheckedState(state: SessionState) {
    const shown = this.view.state;
    if (shown.kind === "offline") {
      if (state.kind === "boot") return;
      if (state.kind === "error" && stillUnreachable(state.code)) {
        // A new state object, so the retry that follows it is timed again.
        this.setState({ ...shown });
        return;
      }
    }
    this.setState(state);
  }

  private async goOnOffline(current: () => boolean): Promise<boolean> {
    const shown = this.view.state;
    if (shown.kind === "offline") {
      this.setState({ ...shown });
      return true;
    }
    const find = this.options.offlineStart;
    if (!find) return false;
    try {
      const signedIn = await this.bounded(
        () => signedInSession(this.options.deps.store),
        this.quickMs,
      );
      if (!current() || signedIn === null) return false;
      const sitting = await this.bounded(() => find(signedIn), this.longMs);
      if (!current() || !sitting) return false;
      this.setState({ kind: "offline", sitting });
      return true;
    } catch {
      return false;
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
    let left = await countLeft(this.leftOnDevice());
    if (!asking()) return;
    if (left.unsent === 0 && left.events === 0) return this.signOut(USER_SIGN_OUT);

    this.publish({ prompt: { phase: "sending" } });
    const { labOutbox } = this.options.deps;
    const sending = [
      left.unsent === 0 ? null : sendUnsent(this.leftOnDevice()),
      left.events === 0 ? null : Promise.resolve().then(() => labOutbox.flush({ now: true })),
    ];
    try {
      await this.bounded(() => Promise.allSettled(sending), this.longMs);
    } catch {
      // Whatever could not be sent is counted again below.
    }
    if (!asking()) return;
    left = await countLeft(this.leftOnDevice());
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
      const procedure = signOutProcedureFor(this.options, this.device, this.signingOutMember);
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

  private leftOnDevice(): LeftOnDevice {
    return {
      options: this.options,
      device: this.device,
      member: this.currentMember,
      longMs: this.longMs,
    };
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
    this.stopOutbox = startLabDelivery(
      this.options.deps,
      this.options.outboxIntervalMs ?? OUTBOX_INTERVAL_MS,
    );
  }

  private leaveReady() {
    this.stopOutbox?.();
    this.stopOutbox = null;
  }
}
