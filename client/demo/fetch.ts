import type { FetchFunction } from "../core/net/relayFetch";
import { DEFAULT_TIMEOUT_MS } from "../core/service/config";
import type { DemoHandler } from "./handler";
import { failedToFetch, refusal, toResponse } from "./http";

// A demo answer this late is given up for a busy-service reply, before the service layer's own
// time bound would call it a lost connection.
export const DEMO_SLOW_MS = DEFAULT_TIMEOUT_MS - 5000;

export interface DemoFetchOptions {
  // Whether the web view is online; offline, every request fails as a real one would.
  isOnline?: () => boolean;
  slowAfterMs?: number;
}

function webViewOnline(): boolean {
  return typeof navigator === "undefined" || navigator.onLine !== false;
}

// A fetch for the service layer that never leaves the page: each request goes to the demo
// handler. While the web view reports itself offline it fails like the network does, so the
// offline banner and offline errors can be seen in the demo. Otherwise no connection is
// involved, so a demo operation that fails or takes too long answers as a failing or busy
// service does, and is never worded as offline.
export function createDemoFetch(
  handler: DemoHandler,
  options: DemoFetchOptions = {},
): FetchFunction {
  const isOnline = options.isOnline ?? webViewOnline;
  const slowAfterMs = options.slowAfterMs ?? DEMO_SLOW_MS;
  return async (input, init) => {
    if (!isOnline()) throw failedToFetch();
    const request = new Request(input, init);
    let timer: ReturnType<typeof setTimeout> | undefined;
    const busy = new Promise<Response>((resolve) => {
      timer = setTimeout(
        () => resolve(toResponse(refusal(503, "SERVICE_UNAVAILABLE"))),
        slowAfterMs,
      );
    });
    try {
      return await Promise.race([handler(request), busy]);
    } catch (reason) {
      // The caller gave up on the request itself: its own failure stands.
      if (request.signal.aborted) throw reason;
      return toResponse(refusal(500, "INTERNAL_ERROR"));
    } finally {
      clearTimeout(timer);
    }
  };
}
