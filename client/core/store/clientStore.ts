import type { HostBinding } from "../host/binding";
import { withTimeout } from "../timeout";
import type { KeyValueStore, WriteHealth } from "./keyValueStore";
import { createSerialQueue } from "./serialQueue";

type StoreCommands = Pick<
  HostBinding,
  "storeGet" | "storeSet" | "storeRemove" | "storeKeys" | "storeWipe"
>;

/**
 * The longest one store command may take. The host gives up on a locked keychain after 30 s and
 * answers with its error; this bound is for a command that never answers at all.
 */
export const STORE_CALL_BOUND_MS = 35000;

export const STORE_NO_ANSWER = "store: no answer from the host";

function bounded<T>(call: () => Promise<T>, limitMs: number): () => Promise<T> {
  return () => withTimeout(call, limitMs, STORE_NO_ANSWER);
}

// Every part of the client writes through this one queue, so a set followed by a get lands in
// the order issued even when the callers do not wait for each other. A command that never
// answers fails on its own after the bound and the queue goes on; the host still runs the
// commands one at a time in the order they were sent, so the order holds there too.
export function createClientStore(
  host: StoreCommands,
  callBoundMs: number = STORE_CALL_BOUND_MS,
): KeyValueStore {
  const enqueue = createSerialQueue();
  const run = <T>(call: () => Promise<T>) => enqueue(bounded(call, callBoundMs));
  const health = createWriteHealth();
  const write = (call: () => Promise<void>) => health.track(run(call));
  return {
    get: (key) => run(() => host.storeGet(key)),
    set: (key, value) => write(() => host.storeSet(key, value)),
    remove: (key) => write(() => host.storeRemove(key)),
    keys: () => run(() => host.storeKeys()),
    wipe: () => run(() => host.storeWipe()),
    writeHealth: health,
  };
}

// A write the host refused (a full disk, a keyring gone) means this computer is not keeping
// things right now, whatever a screen last said; the next write that lands says it is again. A
// write that never answered may still land, so it changes nothing.
function createWriteHealth(): WriteHealth & { track<T>(write: Promise<T>): Promise<T> } {
  let failing = false;
  const listeners = new Set<(failing: boolean) => void>();
  const settle = (next: boolean) => {
    if (next === failing) return;
    failing = next;
    for (const listener of [...listeners]) listener(failing);
  };
  return {
    failing: () => failing,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    // Watches the write and hands back the same promise, so a caller's own handling is unchanged.
    track(write) {
      write.then(
        () => settle(false),
        (error: unknown) => {
          if (!(error instanceof Error && error.message === STORE_NO_ANSWER)) settle(true);
        },
      );
      return write;
    },
  };
}
