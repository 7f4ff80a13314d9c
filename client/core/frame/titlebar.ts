import { isInsideHost } from "../host";
import { isMacPlatform } from "./platform";

/**
 * On a Mac the host lays its title bar over the page; the page then makes room for the window
 * buttons. Anywhere else (outside the host, or Linux) the attribute is removed.
 */
export function applyTitlebarRule(
  platform: string,
  insideHost: boolean = isInsideHost(),
  root: HTMLElement = document.documentElement,
): boolean {
  const overlay = insideHost && isMacPlatform(platform);
  if (overlay) root.setAttribute("data-titlebar", "overlay");
  else root.removeAttribute("data-titlebar");
  return overlay;
}
