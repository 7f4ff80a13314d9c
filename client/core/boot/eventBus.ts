import type { ShellEvent, ShellEventListener } from "./appDeps";

export interface ShellEventBus {
  emit(event: ShellEvent): void;
  subscribe(listener: ShellEventListener): () => void;
}

// Delivery is synchronous and in subscription order; one failing listener does not keep the
// event from the others.
export function createShellEventBus(): ShellEventBus {
  const listeners: ShellEventListener[] = [];
  return {
    emit(event) {
      for (const listener of [...listeners]) {
        try {
          listener(event);
        } catch {
          // The service layer raised this event; it must not see a listener's fault.
        }
      }
    },
    subscribe(listener) {
      const entry: ShellEventListener = (event) => listener(event);
      listeners.push(entry);
      return () => {
        const index = listeners.indexOf(entry);
        if (index >= 0) listeners.splice(index, 1);
      };
    },
  };
}
