export type TextSize = 100 | 115 | 130;

/** The reading record as the test player keeps it. */
export interface ReadingPreferences {
  size: TextSize;
  contrast: boolean;
}

export type Density = "compact" | "regular";

// Only the two enlarged sizes have a rule; anything else, including a stale stored value,
// leaves the text at its normal size.
export function applyReading(
  prefs: ReadingPreferences,
  target: HTMLElement = document.documentElement,
): void {
  if (prefs.size === 115 || prefs.size === 130)
    target.setAttribute("data-text-size", String(prefs.size));
  else target.removeAttribute("data-text-size");
  if (prefs.contrast === true) target.setAttribute("data-contrast", "high");
  else target.removeAttribute("data-contrast");
}

export function applyDensity(
  density: Density,
  target: HTMLElement = document.documentElement,
): void {
  if (density === "compact") target.setAttribute("data-density", "compact");
  else target.removeAttribute("data-density");
}
