/** The longest delay a web view timer holds; longer ones fire at once. */
export const MAX_TIMER_MS = 2 ** 31 - 1;

const MIN_REFRESH_MS = 5000;
const RENEW_BEFORE_MS = 30000;

/**
 * How long to wait before reading the profile again so that the logo address is renewed before
 * it expires; null when the expiry cannot be read.
 */
export function logoRefreshDelay(expiresAt: string | null | undefined, now: number): number | null {
  if (typeof expiresAt !== "string") return null;
  const expires = Date.parse(expiresAt);
  if (!Number.isFinite(expires)) return null;
  const delay = Math.max(MIN_REFRESH_MS, expires - now - RENEW_BEFORE_MS);
  return Math.min(delay, MAX_TIMER_MS);
}

const SKIPPED = new Set(["of", "and", "the", "&"]);

/** Up to two letters standing in for a school's logo; "?" when the name gives none. */
export function initialsOf(name: string): string {
  const letters = name
    .split(/[\s.,'’-]+/u)
    .filter((word) => word !== "" && !SKIPPED.has(word.toLowerCase()))
    .slice(0, 2)
    .map((word) => Array.from(word)[0] ?? "");
  const initials = letters.join("").toUpperCase();
  return initials === "" ? "?" : initials;
}

/** The account menu's initials: first letters of the first two space-separated words. */
export function nameInitials(displayName: string): string {
  return displayName
    .split(" ")
    .filter((word) => word !== "")
    .slice(0, 2)
    .map((word) => Array.from(word)[0] ?? "")
    .join("")
    .toUpperCase();
}
