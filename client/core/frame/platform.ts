import { isInsideHost } from "../host";

/**
 * Whether a platform name names Apple's systems: "macos" from the host's configuration as well
 * as "MacIntel", "iPhone" or "iPad" from a browser.
 */
export function isMacPlatform(name: string): boolean {
  return /mac|iphone|ipad/i.test(name);
}

interface NavigatorPlatform {
  platform?: string;
  userAgentData?: { platform?: string };
}

/** The platform of the browser the page runs in; empty when it does not say. */
export function browserPlatform(
  nav: NavigatorPlatform | undefined = typeof navigator === "undefined" ? undefined : navigator,
): string {
  return nav?.userAgentData?.platform || nav?.platform || "";
}

/**
 * The platform whose keyboard the user has. Inside the host it is the host's; outside, the demo
 * speaks as the default client while the keys come from the browser's own machine.
 */
export function keyboardPlatform(
  appPlatform: string,
  insideHost: boolean = isInsideHost(),
  browser: () => string = () => browserPlatform(),
): string {
  return insideHost ? appPlatform : browser();
}
