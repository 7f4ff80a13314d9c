import type { AccountMembership } from "../service";

export const MEMBERSHIP_KEY = "vx.membership";

/** The stored membership when it is still usable, else the only one; null means ask. */
export function pickMembership(
  usable: readonly AccountMembership[],
  stored: string | null,
): AccountMembership | null {
  const named = stored === null ? undefined : usable.find((entry) => entry.membershipId === stored);
  if (named) return named;
  return usable.length === 1 ? (usable[0] ?? null) : null;
}
