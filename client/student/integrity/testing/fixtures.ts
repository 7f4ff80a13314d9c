import { createApi } from "../../../core/service";
import type { KeyValueStore } from "../../../core/store";
import { createDemoStore } from "../../../core/store";
import { createDemoLabEvents, type DemoLabEvents } from "../../../demo/labEvents";
import type { LabEntryInput } from "../outbox";
import type { LabWindow, WindowChange } from "../windowOwner";

/** Event ids in order: lab_000…1, lab_000…2, … */
export function sequentialIds(start = 1): () => string {
  let next = start;
  return () => `lab_${(next++).toString(16).padStart(32, "0")}`;
}

export function labService(): { service: DemoLabEvents; api: ReturnType<typeof createApi> } {
  const service = createDemoLabEvents();
  const api = createApi({
    baseUrl: "https://svc.test",
    tokens: { getToken: async () => "jwt" },
    app: { platform: "macos", version: "1.0.0" },
    fetch: service.fetch,
    onUpdateRequired: () => undefined,
    onUnauthenticated: () => undefined,
  });
  return { service, api };
}

export function entry(
  n: number,
  attemptId = "att_1",
  extra: Partial<LabEntryInput> = {},
): LabEntryInput {
  return {
    schoolId: "sch_1",
    attemptId,
    event: {
      id: `lab_${n.toString(16).padStart(32, "a")}`,
      kind: "window_blurred",
      at: new Date(Date.UTC(2026, 5, 1, 9, 0, n)).toISOString(),
    },
    ...extra,
  };
}

export interface SlowStore extends KeyValueStore {
  /** Values as they are now, without waiting. */
  peek(key: string): string | null;
  failWrites(times: number): void;
  /** From now on no call answers. */
  hang(): void;
}

// Each call answers after its own delay, so two unserialised load-modify-save changes would
// overwrite one another the way a real bridge round trip lets them.
export function slowStore(delays: { get: number; set: number } = { get: 5, set: 5 }): SlowStore {
  const inner = createDemoStore();
  const values = new Map<string, string>();
  let failing = 0;
  let hung = false;
  const later = <T>(ms: number, work: () => T) =>
    new Promise<T>((resolve, reject) => {
      if (hung) return;
      setTimeout(() => {
        try {
          resolve(work());
        } catch (error) {
          reject(error instanceof Error ? error : new Error(String(error)));
        }
      }, ms);
    });
  return {
    ...inner,
    get: (key) => later(delays.get, () => values.get(key) ?? null),
    set: (key, value) =>
      later(delays.set, () => {
        if (failing > 0) {
          failing -= 1;
          throw new Error("vault: write failed");
        }
        values.set(key, value);
      }),
    remove: (key) => later(delays.set, () => void values.delete(key)),
    keys: () => later(delays.get, () => [...values.keys()]),
    peek: (key) => values.get(key) ?? null,
    failWrites(times) {
      failing = times;
    },
    hang() {
      hung = true;
    },
  };
}

export interface FakeWindow extends LabWindow {
  fullscreen: boolean;
  readonly sets: boolean[];
  /** The student leaves full screen: the flag drops and the changes are reported together. */
  leave(...changes: WindowChange[]): void;
  emit(change: WindowChange): void;
  failQuestions: boolean;
}

export function fakeWindow(): FakeWindow {
  const listeners = new Set<(change: WindowChange) => void>();
  const window: FakeWindow = {
    fullscreen: false,
    sets: [],
    failQuestions: false,
    async setFullscreen(on) {
      window.sets.push(on);
      window.fullscreen = on;
    },
    async isFullscreen() {
      if (window.failQuestions) throw new Error("window: no answer");
      return window.fullscreen;
    },
    onChange(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    leave(...changes) {
      window.fullscreen = false;
      for (const change of changes) window.emit(change);
    },
    emit(change) {
      for (const listener of [...listeners]) listener(change);
    },
  };
  return window;
}
