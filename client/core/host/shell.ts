import type { HostBinding } from "./binding";
import type { HostConfig } from "./types";

/** The host's answer to `open_web` when it carries no service: there are no hosted pages then. */
export const DEMO_MODE_REFUSAL = "demo mode";

export function isDemoModeRefusal(reason: unknown): boolean {
  const text = reason instanceof Error ? reason.message : reason;
  return text === DEMO_MODE_REFUSAL;
}

export interface Shell {
  config(): Promise<HostConfig>;
  openWeb(path: string): Promise<void>;
}

// The configuration never changes while the host runs, so it is asked for once; a failed first
// answer stays failed until a new container (and wrapper) is built.
export function createShell(binding: Pick<HostBinding, "config" | "openWeb">): Shell {
  let config: Promise<HostConfig> | null = null;
  return {
    config() {
      config ??= binding.config();
      return config;
    },
    openWeb: (path) => binding.openWeb(path),
  };
}
