import type { SessionCore } from "./core";

// A player that goes while the student types still has keystrokes to write to the device copy,
// and perhaps a write under way. Its session lives on until they have landed, and a new session
// of the same attempt (the player that takes over) reads the copy only after them, or once the
// store's bound has passed, so it neither misses them nor writes its copy before them.

const underWay = new WeakMap<SessionCore, Set<Promise<unknown>>>();
const closing = new Map<string, Set<Promise<void>>>();
// How many sessions of each attempt have opened in this page, and how many had when each
// closing session went: one opened since is the copy's writer now.
const opens = new Map<string, number>();
const closedAt = new WeakMap<SessionCore, number>();

/** Counts a write of the session's records as under way until it ends. */
export function track<T>(s: SessionCore, write: Promise<T>): Promise<T> {
  let writes = underWay.get(s);
  if (!writes) underWay.set(s, (writes = new Set()));
  writes.add(write);
  const done = () => writes.delete(write);
  write.then(done, done);
  return write;
}

export async function writesUnderWay(s: SessionCore): Promise<void> {
  await Promise.allSettled([...(underWay.get(s) ?? [])]);
}

/** Holds the next openings of the session's attempt until `done`, the session's last writes. */
export function leaveBehind(s: SessionCore, done: Promise<void>): Promise<void> {
  const id = s.attemptId;
  closedAt.set(s, opens.get(id) ?? 0);
  let pending = closing.get(id);
  if (!pending) closing.set(id, (pending = new Set()));
  pending.add(done);
  const settled = () => {
    pending.delete(done);
    if (pending.size === 0 && closing.get(id) === pending) closing.delete(id);
  };
  done.then(settled, settled);
  return done;
}

/**
 * Waits, at most `boundMs`, for the last writes of the attempt's sessions that are closing; null
 * when there are none, so an opening with nothing to wait for goes on at once.
 */
export function afterClosingWrites(attemptId: string, boundMs: number): Promise<void> | null {
  const pending = closing.get(attemptId);
  if (!pending || pending.size === 0) {
    opened(attemptId);
    return null;
  }
  let timer: ReturnType<typeof setTimeout> | undefined;
  const bound = new Promise<void>((resolve) => (timer = setTimeout(resolve, boundMs)));
  return Promise.race([Promise.allSettled([...pending]), bound]).then(() => {
    clearTimeout(timer);
    opened(attemptId);
  });
}

function opened(attemptId: string): void {
  opens.set(attemptId, (opens.get(attemptId) ?? 0) + 1);
}

/** A closing session whose attempt a newer session has opened since: its writes are not wanted. */
export function overtaken(s: SessionCore): boolean {
  const mark = closedAt.get(s);
  return mark !== undefined && (opens.get(s.attemptId) ?? 0) > mark;
}
