// The session's retry timing, shared by its pure steps and the parts that run them.

export const persistRetryMs = 1000;
export const maxBackoffMs = 30000;

// A retry time further ahead than its longest wait means the clock was set back: it is due now.
export function due(now: number, at: number, longestWait: number): boolean {
  return now >= at || at - now > longestWait;
}
