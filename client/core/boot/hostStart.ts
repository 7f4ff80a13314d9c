import { hostBridge, isInsideHost, type HostBridge } from "../host/bridge";
import type { HostConfig } from "../host/types";

let asked: { bridge: HostBridge; demo: Promise<boolean> } | null = null;

/** A configuration that names no service: the app runs a demo made at this start. */
export function carriesNoService(config: Pick<HostConfig, "apiBaseUrl" | "clerkFrontendApi">) {
  return !config.apiBaseUrl || !config.clerkFrontendApi;
}

/**
 * Inside the host: whether it runs the demo, from one `app_config` asked once for the page (the
 * early script asks first, the entry joins). False when the host does not answer as expected;
 * the start-up checks then meet the failure and show it with "Try again".
 */
export function hostRunsDemo(): Promise<boolean> {
  const bridge = hostBridge();
  if (asked?.bridge !== bridge) {
    const demo = Promise.resolve()
      .then(() => bridge.invoke("app_config"))
      .then(
        (config) =>
          typeof config === "object" && config !== null && carriesNoService(config as HostConfig),
        () => false,
      );
    asked = { bridge, demo };
  }
  return asked.demo;
}

/** Outside the host the page always runs the demo. */
export function runsDemo(): Promise<boolean> {
  return isInsideHost() ? hostRunsDemo() : Promise.resolve(true);
}
