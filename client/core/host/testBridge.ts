import type { HostBridge } from "./bridge";

export interface FakeBridge extends HostBridge {
  calls: { command: string; args: Record<string, unknown> | undefined }[];
  emit(event: string, payload: unknown): void;
}

// A scripted bridge: `answer` decides each command's reply (a thrown value becomes a rejection).
export function fakeBridge(
  answer: (command: string, args: Record<string, unknown> | undefined) => unknown = () => null,
): FakeBridge {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const calls: FakeBridge["calls"] = [];
  return {
    calls,
    invoke(command, args) {
      calls.push({ command, args });
      try {
        return Promise.resolve(answer(command, args));
      } catch (reason) {
        return Promise.reject(reason);
      }
    },
    listen(event, handler) {
      const set = listeners.get(event) ?? new Set();
      set.add(handler);
      listeners.set(event, set);
      return () => set.delete(handler);
    },
    emit(event, payload) {
      for (const handler of listeners.get(event) ?? []) handler(payload);
    },
  };
}
