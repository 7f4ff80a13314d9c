// The object the window shell injects before any page script runs (see host/BRIDGE.md).
export interface HostBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    veridexHost?: HostBridge;
  }
}

export function isInsideHost(): boolean {
  if (typeof window === "undefined") return false;
  const bridge: unknown = window.veridexHost;
  return (
    typeof bridge === "object" &&
    bridge !== null &&
    typeof (bridge as { invoke?: unknown }).invoke === "function"
  );
}

// Only called after isInsideHost() said yes; outside the host the demo container is used instead.
export function hostBridge(): HostBridge {
  const bridge = typeof window === "undefined" ? undefined : window.veridexHost;
  if (!bridge) throw new Error("veridexHost bridge is not present");
  return bridge;
}

// The host rejects with its error text; anything else (a bridge that wraps it in an Error) is
// reduced to the same text so callers see one shape.
export function errorTextOf(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}
