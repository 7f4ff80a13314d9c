import type { KeyValueStore } from "../store";
import type { Member } from "./member";

export const MEMBERSHIP_KEY = "vx.membership";

/**
 * The membership to use without asking: the stored one while it still exists, else the only one;
 * null means the user chooses.
 */
export function pickMembership<T extends { membershipId: string }>(
  memberships: readonly T[],
  storedId: string | null,
): T | null {
  if (storedId !== null) {
    const stored = memberships.find((entry) => entry.membershipId === storedId);
    if (stored) return stored;
  }
  return memberships.length === 1 ? (memberships[0] ?? null) : null;
}

/** The stored choice; an unreadable store counts as no choice. */
export async function readStoredMembership(
  store: Pick<KeyValueStore, "get">,
): Promise<string | null> {
  try {
    const value = await store.get(MEMBERSHIP_KEY);
    return typeof value === "string" && value !== "" ? value : null;
  } catch {
    return null;
  }
}

export function storeMembership(
  store: Pick<KeyValueStore, "set">,
  membershipId: string,
): Promise<void> {
  return store.set(MEMBERSHIP_KEY, membershipId);
}

export function forgetMembership(store: Pick<KeyValueStore, "remove">): Promise<void> {
  return store.remove(MEMBERSHIP_KEY);
}

export type MembershipDecision =
  { kind: "member"; member: Member } | { kind: "choose"; memberships: readonly Member[] };

export interface MembershipRequest {
  /** Eligible memberships in the service's order. */
  memberships: readonly Member[];
  store: Pick<KeyValueStore, "get" | "set" | "remove">;
  /** A membership picked on the choose-school screen. */
  selectedId?: string;
  /** The user asked to switch school: forget the stored choice first. */
  forceChoice?: boolean;
  /** Runs store writes so that sign-out can wait for them. */
  track?: <T>(task: () => Promise<T>) => Promise<T>;
}

/** Settles the member, or says the user has to choose. Store failures of writes reject. */
export async function decideMembership(request: MembershipRequest): Promise<MembershipDecision> {
  const { memberships, store } = request;
  const track = request.track ?? (<T>(task: () => Promise<T>) => task());
  const choose: MembershipDecision = { kind: "choose", memberships };

  if (request.forceChoice) {
    await track(() => forgetMembership(store));
    if (memberships.length > 1) return choose;
  }
  if (request.selectedId !== undefined) {
    const selected = memberships.find((entry) => entry.membershipId === request.selectedId);
    if (!selected) return choose;
    await track(() => storeMembership(store, selected.membershipId));
    return { kind: "member", member: selected };
  }
  const member = pickMembership(memberships, await readStoredMembership(store));
  return member ? { kind: "member", member } : choose;
}
