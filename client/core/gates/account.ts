import type { Account, AccountMembership, ApiSlice } from "../service";

export type Eligibility =
  | { kind: "eligible"; memberships: AccountMembership[] }
  | { kind: "web_only" }
  | { kind: "no_membership" };

export type AccountRead =
  | { kind: "ready"; account: Account; eligibility: Eligibility }
  | { kind: "gate"; account: Account }
  | { kind: "error"; code: string | null };

const DESKTOP_ROLES = new Set(["school_admin", "teacher", "student"]);

export function eligibilityOf(account: Account): Eligibility {
  const memberships = Array.isArray(account.memberships) ? account.memberships : [];
  const usable =
    account.accountKind === "platform"
      ? []
      : memberships
          .filter((entry) => DESKTOP_ROLES.has(entry.role))
          .map((entry) => ({ ...entry, capabilities: [...(entry.capabilities ?? [])] }));
  if (usable.length > 0) return { kind: "eligible", memberships: usable };
  if (
    account.accountKind === "platform" ||
    memberships.some((entry) => entry.role === "school_admin")
  ) {
    return { kind: "web_only" };
  }
  return { kind: "no_membership" };
}

export async function readAccount(api: ApiSlice<{ session: "me" }>): Promise<AccountRead> {
  const answer = await api.session.me();
  if (!answer.ok) return { kind: "error", code: answer.error.code };
  const account = answer.value;
  if (account.gate !== null && account.gate !== undefined) return { kind: "gate", account };
  return { kind: "ready", account, eligibility: eligibilityOf(account) };
}
