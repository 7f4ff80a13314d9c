export const TOKEN_TIMEOUT_MESSAGE = "Session token request timed out";
export const REQUEST_TIMEOUT_MESSAGE = "Network request timed out or was aborted";

// Settles with the task, or rejects with `message` once `ms` pass first; `onTimeout` runs then.
export function withTimeout<T>(
  task: () => Promise<T>,
  ms: number,
  message: string,
  onTimeout?: () => void,
): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => {
      onTimeout?.();
      reject(new Error(message));
    }, ms);
    let running: Promise<T>;
    try {
      running = task();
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
        reject(reason);
      },
    );
  });
}
