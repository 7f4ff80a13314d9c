import type { WindowChange } from "../../core/boot/appDeps";
import { withTimeout } from "../../core/timeout";

export type { WindowChange } from "../../core/boot/appDeps";

/** The window operations the monitor needs (the `window` member of the app's container). */
export interface LabWindow {
  setFullscreen(on: boolean): Promise<void>;
  isFullscreen(): Promise<boolean>;
  onChange(listener: (change: WindowChange) => void): () => void;
}

// Which monitor run owns each window. A player replaced by another (a reload) must not leave
// the window in the state the old one wanted, so every change ends at what this map says.
const owners = new WeakMap<LabWindow, object>();

export function claimWindow(window: LabWindow, run: object): void {
  owners.set(window, run);
}

export function ownsWindow(window: LabWindow, run: object): boolean {
  return owners.get(window) === run;
}

/** Clears the entry only while `run` still holds it. */
export function releaseWindow(window: LabWindow, run: object): boolean {
  if (!ownsWindow(window, run)) return false;
  owners.delete(window);
  return true;
}

// A host call that never answers would otherwise hold the monitor forever.
function within<T>(call: () => Promise<T>, ms: number): Promise<T> {
  return withTimeout(call, ms, "WINDOW_TIMEOUT", { asError: true });
}

export const windowCallTimeoutMs = 5000;

/** Whether the window is full screen; `ifUnknown` when the question fails. */
export async function askFullscreen(window: LabWindow, ifUnknown: boolean): Promise<boolean> {
  try {
    return await within(() => window.isFullscreen(), windowCallTimeoutMs);
  } catch {
    return ifUnknown;
  }
}

/** Sets the wanted state, then follows the registry until the state set matches it. */
export async function converge(window: LabWindow, wanted: boolean): Promise<void> {
  let target = wanted;
  for (;;) {
    try {
      await within(() => window.setFullscreen(target), windowCallTimeoutMs);
    } catch {
      // A refused request changes nothing; the monitor records what it can observe.
    }
    const owned = owners.has(window);
    if (owned === target) return;
    target = owned;
  }
}
