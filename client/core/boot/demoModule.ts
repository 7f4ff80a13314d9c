import type * as DemoModule from "../../demo";
import { isInsideHost } from "../host/bridge";

let loading: Promise<typeof DemoModule> | null = null;

/** The demo workspace's module, fetched once; a fetch that failed is tried again next time. */
export function loadDemoModule(): Promise<typeof DemoModule> {
  loading ??= import("../../demo").catch((error: unknown) => {
    loading = null;
    throw error;
  });
  return loading;
}

/**
 * Outside the host the app always runs the demo, so the entry asks for its chunk before the rest
 * of the entry script has even run. Inside the host only the host's configuration tells, and the
 * composition root asks then.
 */
export function fetchDemoEarly(insideHost: () => boolean = isInsideHost) {
  if (!insideHost()) loadDemoModule().catch(() => undefined);
}
