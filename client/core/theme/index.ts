/*
 * Theme switches live on elements as data attributes that tokens.css reacts to:
 *   data-theme="light" | "dark"   on the document root; absent means follow the system
 *   data-theme-switching          on the document root for two frames around a theme change
 *   data-density="compact"        on a page element (or the root) for the compact sizes
 *   data-text-size="115" | "130"  on the test player's body; absent means 100
 *   data-contrast="high"          on the test player's body
 */
import {
  createAppearanceController,
  type Appearance,
  type AppearanceController,
  type Theme,
} from "./appearance";

export { createAppearanceController, DARK_SCHEME_QUERY } from "./appearance";
export type { Appearance, AppearanceController, Theme, ThemeEnvironment } from "./appearance";
export { applyDensity, applyReading } from "./reading";
export type { Density, ReadingPreferences, TextSize } from "./reading";
export { ensureTokenStyle, TOKENS_ELEMENT_ID } from "./tokenStyle";

let documentController: AppearanceController | null = null;

function controllerForDocument(): AppearanceController {
  documentController ??= createAppearanceController({
    root: document.documentElement,
    matchMedia:
      typeof window.matchMedia === "function" ? (query) => window.matchMedia(query) : undefined,
    requestFrame:
      typeof window.requestAnimationFrame === "function"
        ? (callback) => void window.requestAnimationFrame(() => callback())
        : (callback) => void window.setTimeout(callback, 16),
  });
  return documentController;
}

/** Applies an appearance to the document root; "system" keeps following the OS until the next call. */
export function applyAppearance(mode: Appearance): Theme {
  return controllerForDocument().apply(mode);
}
