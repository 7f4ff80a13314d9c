export interface TimeoutOptions {
  /** Runs when the limit passes first, e.g. to abort the work behind the task. */
  onTimeout?(): void;
  /** Turns a rejection that is not an Error into one; by default a reason passes unchanged. */
  asError?: boolean;
}

/**
 * Settles with the task, or fails with an Error of `message` once `ms` pass first. The task
 * itself keeps running; one that throws at once fails the same way as one that rejects.
 */
export function withTimeout<T>(
  task: () => T | Promise<T>,
  ms: number,
  message: string,
  { onTimeout, asError = false }: TimeoutOptions = {},
): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const fail = (reason: unknown) =>
      reject(asError && !(reason instanceof Error) ? new Error(String(reason)) : reason);
    const timer = setTimeout(() => {
      onTimeout?.();
      reject(new Error(message));
    }, ms);
    let running: Promise<T>;
    try {
      running = Promise.resolve(task());
    } catch (reason) {
      running = Promise.reject(reason);
    }
    running.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (reason: unknown) => {
        clearTimeout(timer);
        fail(reason);
      },
    );
  });
}
