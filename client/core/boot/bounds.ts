import { withTimeout } from "../timeout";

export const STARTUP_TIMEOUT = "STARTUP_TIMEOUT";
/** For quick, optional reads whose absence never blocks start-up. */
export const QUICK_BOUND_MS = 2000;
export const STARTUP_BOUND_MS = 15000;
/**
 * For the first read of the secure store in a run: it may wait on the keyring's unlock prompt,
 * which the host bounds at 30 s. Timing out sooner would show a generic error just before the
 * host names the keyring.
 */
export const STORE_BOUND_MS = 35000;

/**
 * Answers the task's result, or fails with STARTUP_TIMEOUT when the limit passes first. The task
 * itself keeps running: callers that still care join it or check an epoch.
 */
export function withinStartupBound<T>(
  task: () => Promise<T>,
  limitMs: number = STARTUP_BOUND_MS,
): Promise<T> {
  return withTimeout(task, limitMs, STARTUP_TIMEOUT, { asError: true });
}

export interface SingleFlight<T> {
  run(task: () => Promise<T>): Promise<T>;
  readonly pending: boolean;
}

/** Starts a task unless one is running, in which case callers join the running one. */
export function createSingleFlight<T>(): SingleFlight<T> {
  let running: Promise<T> | null = null;
  return {
    run(task) {
      if (running) return running;
      const started = (async () => task())();
      const current = started.finally(() => {
        if (running === current) running = null;
      });
      running = current;
      return current;
    },
    get pending() {
      return running !== null;
    },
  };
}

/** Remembers started tasks so that sign-out can wait for them to settle. */
export interface TaskTracker {
  run<T>(task: () => Promise<T>): Promise<T>;
  /** Waits until every remembered task has settled, successes and failures alike. */
  settle(): Promise<void>;
}

export function createTaskTracker(): TaskTracker {
  const running = new Set<Promise<unknown>>();
  return {
    run(task) {
      const promise = task();
      running.add(promise);
      const forget = () => running.delete(promise);
      promise.then(forget, forget);
      return promise;
    },
    async settle() {
      while (running.size > 0) await Promise.allSettled([...running]);
    },
  };
}
