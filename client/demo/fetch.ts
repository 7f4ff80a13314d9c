import type { FetchFunction } from "../core/net/relayFetch";
import type { DemoHandler } from "./handler";
import { failedToFetch } from "./http";

export interface DemoFetchOptions {
  // Whether the web view is online; offline, every request fails as a real one would.
  isOnline?: () => boolean;
}

function webViewOnline(): boolean {
  return typeof navigator === "undefined" || navigator.onLine !== false;
}

// A fetch for the service layer that never leaves the page: each request goes to the demo
// handler. While the web view reports itself offline it fails like the network does, so the
// offline banner and offline errors can be seen in the demo.
export function createDemoFetch(
  handler: DemoHandler,
  options: DemoFetchOptions = {},
): FetchFunction {
  const isOnline = options.isOnline ?? webViewOnline;
  return async (input, init) => {
    if (!isOnline()) throw failedToFetch();
    return handler(new Request(input, init));
  };
}
