import { fitsOneValue } from "../../core/store/keyValueStore";

// `slow`: the call lands, but only after `hangMs` (a keychain prompt, a slow disk); the calls
// behind it wait, as they do in the host.
export type StoreFaultKind = "fail_set" | "fail_get" | "fail_remove" | "hang" | "slow";

export interface StoreFault {
  prefix: string;
  kind: StoreFaultKind;
  // How many calls it affects; absent means until healed.
  times?: number;
  // How long a hung call stalls before it fails; absent means until healed.
  hangMs?: number;
}

// A store that outlives a rebuilt session (a restart) and fails on request. Calls run strictly
// one after another, a failed set leaves the old value and a value too long for the host is
// refused, as the secure store does.
export class FaultyStore {
  readonly data = new Map<string, string>();
  readonly faults: StoreFault[] = [];
  private tail: Promise<unknown> = Promise.resolve();
  private hung: (() => void)[] = [];
  onWrite: ((key: string, value: string | null) => void) | null = null;
  // When the store last refused or stalled a call; with the stalls still open, the store is failing.
  lastFailureAt = -Infinity;
  openStalls = 0;
  // Calls that landed late; a late write is not a failed one.
  slowCalls = 0;
  // A smaller limit than the host's for the device copy's values, so short copies go in parts too.
  valueUnits: number | undefined = undefined;

  get(key: string): Promise<string | null> {
    return this.enqueue(key, "fail_get", () => this.data.get(key) ?? null);
  }

  set(key: string, value: string): Promise<void> {
    return this.enqueue(key, "fail_set", () => {
      const limited = key.startsWith("vx.answer") && value.length > (this.valueUnits ?? Infinity);
      if (!fitsOneValue(value) || limited) throw new Error("vault: value too large");
      this.data.set(key, value);
      this.onWrite?.(key, value);
    });
  }

  remove(key: string): Promise<void> {
    return this.enqueue(key, "fail_remove", () => {
      this.data.delete(key);
      this.onWrite?.(key, null);
    });
  }

  keys(): Promise<string[]> {
    return this.enqueue("", "fail_get", () => [...this.data.keys()]);
  }

  wipe(): Promise<void> {
    return this.enqueue("", "fail_remove", () => {
      this.data.clear();
    });
  }

  // Ends every fault; calls that hang fail now, the way a bridge call gives up.
  heal(): void {
    this.faults.length = 0;
    const hung = this.hung;
    this.hung = [];
    hung.forEach((release) => release());
  }

  private fault(key: string, kind: StoreFaultKind): StoreFault | null {
    const i = this.faults.findIndex(
      (f) =>
        key.startsWith(f.prefix) && (f.kind === kind || f.kind === "hang" || f.kind === "slow"),
    );
    if (i < 0) return null;
    const f = this.faults[i]!;
    if (f.times !== undefined && --f.times <= 0) this.faults.splice(i, 1);
    return f;
  }

  private enqueue<T>(key: string, kind: StoreFaultKind, apply: () => T): Promise<T> {
    const run = this.tail.then(
      () =>
        new Promise<T>((resolve, reject) => {
          const fault = this.fault(key, kind);
          if (fault && fault.kind !== "slow") this.lastFailureAt = Date.now();
          if (fault?.kind === "slow") {
            this.slowCalls += 1;
            setTimeout(() => {
              try {
                resolve(apply());
              } catch (e) {
                reject(e instanceof Error ? e : new Error(String(e)));
              }
            }, fault.hangMs ?? 3000);
            return;
          }
          if (fault?.kind === "hang") {
            this.openStalls += 1;
            let released = false;
            const release = () => {
              if (released) return;
              released = true;
              this.openStalls -= 1;
              this.lastFailureAt = Date.now();
              reject(new Error("vault: store call abandoned"));
            };
            this.hung.push(release);
            if (fault.hangMs !== undefined) setTimeout(release, fault.hangMs);
            return;
          }
          if (fault) return reject(new Error("vault: injected failure"));
          resolve(apply());
        }),
    );
    this.tail = run.catch(() => undefined);
    return run;
  }
}
