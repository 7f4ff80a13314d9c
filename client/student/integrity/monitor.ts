import { fail, ok, type Result } from "../../core/result";
import {
  deviceLogLimit,
  exitsIn,
  keepLast,
  labLogKey,
  readDeviceLog,
  writeDeviceLog,
  type LabEntry,
  type LabEvent,
  type LabEventKind,
} from "./events";
import { createLock } from "./lock";
import type { LabEventOutbox } from "./outbox";
import { storeCalls, type LabStore, type StoreCalls } from "./storage";
import {
  askFullscreen,
  claimWindow,
  converge,
  ownsWindow,
  releaseWindow,
  type LabWindow,
  type WindowChange,
} from "./windowOwner";

export interface LabMonitorState {
  /** The monitor runs for an attempt. */
  active: boolean;
  /** The left-full-screen warning is showing. */
  warning: boolean;
  /** Left-full-screen events in the attempt's device log. */
  exits: number;
  /** The last event could not be kept on this device (device log or outbox). */
  storageFailed: boolean;
  /** Events wait on this computer because the school's service cannot be reached. */
  unreachable?: boolean;
}

export interface LabMonitorDeps {
  window: LabWindow;
  store: LabStore;
  now: () => number;
  newId: () => string;
  outbox: Pick<LabEventOutbox, "add" | "flush"> &
    Partial<Pick<LabEventOutbox, "setMember" | "subscribe">>;
  storeTimeoutMs?: number;
}

interface Run {
  schoolId: string;
  attemptId: string;
  membershipId: string | undefined;
  log: LabEvent[];
  warning: boolean;
  /** Out of full screen since the last `left_fullscreen`; the next exit counts only after a return. */
  out: boolean;
  /** Events the outbox has not taken yet; marked in the device log so a restart offers them again. */
  unqueued: LabEvent[];
  /** Bumped by every change to the log; the store holds the log as of `logWritten`. */
  logVersion: number;
  logWritten: number;
}

const storageRetryMs = 5000;

const idle: LabMonitorState = { active: false, warning: false, exits: 0, storageFailed: false };

/**
 * Keeps the window in full screen during one class test and notes, on this device and for the
 * school, each time the student leaves it or switches away. It blocks nothing and watches nothing.
 */
export class LabMonitor {
  private run: Run | null = null;
  private stopWatching: (() => void) | null = null;
  private stopFollowing: (() => void) | null = null;
  private state: LabMonitorState = idle;
  private readonly listeners = new Set<(state: LabMonitorState) => void>();
  private readonly writes = createLock();
  private readonly calls: StoreCalls;
  private retry: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly deps: LabMonitorDeps) {
    this.calls = storeCalls(deps.store, deps.storeTimeoutMs);
  }

  subscribe(listener: (state: LabMonitorState) => void): () => void {
    this.listeners.add(listener);
    listener(this.state);
    return () => {
      this.listeners.delete(listener);
    };
  }

  snapshot(): LabMonitorState {
    return this.state;
  }

  /** The device log of the current run, oldest first. */
  events(): LabEvent[] {
    return this.run ? [...this.run.log] : [];
  }

  /**
   * Starts monitoring the attempt. Fails with "INTERNAL_ERROR" when the device log cannot be
   * read; a start overtaken by another enter or an exit answers success and does nothing.
   */
  async enter(schoolId: string, attemptId: string, membershipId?: string): Promise<Result<void>> {
    this.endWatching();
    const run: Run = {
      schoolId,
      attemptId,
      membershipId,
      log: [],
      warning: false,
      out: false,
      unqueued: [],
      logVersion: 0,
      logWritten: 0,
    };
    this.run = run;
    claimWindow(this.deps.window, run);
    if (membershipId !== undefined) this.deps.outbox.setMember?.(membershipId);

    const read = await this.calls.read(labLogKey(attemptId));
    if (!this.isCurrent(run)) return ok(undefined);
    if (!read.ok) {
      await this.exit();
      return fail("INTERNAL_ERROR", null);
    }
    const stored = readDeviceLog(read.value, this.deps.newId);
    run.log = stored.events;
    run.unqueued = stored.unsent;
    await converge(this.deps.window, true);
    if (!this.isCurrent(run)) return ok(undefined);
    void this.record(run, "entered");
    this.stopWatching = this.deps.window.onChange((change) => void this.onChange(run, change));
    this.publish({ active: true, warning: false, exits: exitsIn(run.log) });
    this.stopFollowing =
      this.deps.outbox.subscribe?.((unreachable) => {
        if (this.isCurrent(run) && this.state.unreachable !== unreachable)
          this.publish({ unreachable });
      }) ?? null;
    return ok(undefined);
  }

  /**
   * The "Return to full screen" action. The warning closes even when the window stays out of
   * full screen (the window manager refused it): the monitor notes, it never blocks.
   */
  async resume(): Promise<void> {
    const run = this.run;
    if (!run || !this.isCurrent(run)) return;
    await converge(this.deps.window, true);
    if (!this.isCurrent(run)) return;
    const full = await askFullscreen(this.deps.window, false);
    // A second press while the first is still on its way finds the warning gone.
    if (!this.isCurrent(run) || !run.warning) return;
    run.warning = false;
    if (full) {
      run.out = false;
      void this.record(run, "returned");
    }
    this.publish({ warning: false });
  }

  /** Stops monitoring; leaves full screen unless another run has taken the window meanwhile. */
  async exit(): Promise<void> {
    const run = this.run;
    this.run = null;
    this.endWatching();
    this.publish({ active: false, warning: false });
    if (run && releaseWindow(this.deps.window, run)) await converge(this.deps.window, false);
  }

  /** Settles once every event recorded so far has been written (or has failed to be). */
  settled(): Promise<void> {
    return this.writes.run(async () => undefined);
  }

  private isCurrent(run: Run): boolean {
    return this.run === run && ownsWindow(this.deps.window, run);
  }

  private endWatching() {
    this.stopWatching?.();
    this.stopWatching = null;
    this.stopFollowing?.();
    this.stopFollowing = null;
  }

  private async onChange(run: Run, change: WindowChange) {
    if (!this.isCurrent(run) || !this.state.active) return;
    if (change === "blurred") {
      void this.record(run, "window_blurred");
      return;
    }
    const full = await askFullscreen(this.deps.window, true);
    if (!this.isCurrent(run)) return;
    if (full) {
      run.out = false;
      return;
    }
    // Resize and blur arrive together and checks overlap: only the first one raises the warning.
    if (run.warning || run.out) return;
    run.warning = true;
    run.out = true;
    void this.record(run, "left_fullscreen");
    this.publish({ warning: true, exits: exitsIn(run.log) });
  }

  // The event joins the log at once, so counts and later records see it; the writes follow in
  // order under one lock.
  private record(run: Run, kind: LabEventKind): Promise<void> {
    const event: LabEvent = {
      id: this.deps.newId(),
      kind,
      at: new Date(this.deps.now()).toISOString(),
    };
    run.log = keepLast([...run.log, event], deviceLogLimit);
    run.unqueued.push(event);
    run.logVersion += 1;
    return this.keep(run);
  }

  // Writes the log, then hands the outbox every event it has not taken yet. An event the outbox
  // could not take stays marked in the log and is offered again a little later, on the next
  // event, or after a restart: none is left only in the log. Offering one twice is harmless,
  // as the outbox and the service both keep an event once by its id.
  private keep(run: Run): Promise<void> {
    return this.writes.run(async () => {
      if (run.logWritten < run.logVersion) {
        const version = run.logVersion;
        const log = writeDeviceLog(run.log, run.unqueued);
        if (await this.calls.write(labLogKey(run.attemptId), log))
          run.logWritten = Math.max(run.logWritten, version);
      }
      const offered = run.unqueued.slice();
      if (offered.length > 0) {
        try {
          await this.deps.outbox.add(offered.map((event) => this.entryOf(run, event)));
          run.unqueued = run.unqueued.filter((event) => !offered.includes(event));
          // The log on the store still marks them; clear the marks so a restart does not offer them again.
          run.logVersion += 1;
          const version = run.logVersion;
          if (
            await this.calls.write(labLogKey(run.attemptId), writeDeviceLog(run.log, run.unqueued))
          )
            run.logWritten = Math.max(run.logWritten, version);
        } catch {
          // Still marked; offered again below.
        }
      }
      const failed = run.logWritten < run.logVersion || run.unqueued.length > 0;
      if (this.state.storageFailed !== failed && this.run === run)
        this.publish({ storageFailed: failed });
      if (failed) this.retryLater(run);
      void this.deps.outbox.flush().catch(() => undefined);
    });
  }

  private retryLater(run: Run) {
    if (this.retry !== null) return;
    this.retry = setTimeout(() => {
      this.retry = null;
      // A retry goes on after the player has gone: the events are still this device's to deliver.
      if (run.logWritten < run.logVersion || run.unqueued.length > 0) void this.keep(run);
    }, storageRetryMs);
  }

  private entryOf(run: Run, event: LabEvent): LabEntry {
    const entry: LabEntry = { schoolId: run.schoolId, attemptId: run.attemptId, event };
    if (run.membershipId !== undefined) entry.membershipId = run.membershipId;
    return entry;
  }

  private publish(change: Partial<LabMonitorState>) {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) listener(this.state);
  }
}

/** A monitor over the container's members; one per player. */
export function createLabMonitor(deps: {
  window: LabWindow;
  store: LabStore;
  now: () => number;
  newId: () => string;
  labOutbox: LabMonitorDeps["outbox"];
}): LabMonitor {
  return new LabMonitor({
    window: deps.window,
    store: deps.store,
    now: deps.now,
    newId: deps.newId,
    outbox: deps.labOutbox,
  });
}
