import { op } from "../operation";
import type { Id, Locale, Role } from "./records";

export type GateCode =
  | "PASSWORD_CHANGE_REQUIRED"
  | "NOTICE_ACCEPTANCE_REQUIRED"
  | "CONSENT_REQUIRED"
  | "MFA_ENROLLMENT_REQUIRED"
  | "ACCOUNT_INACTIVE"
  | (string & {});

export interface AccountMembership {
  membershipId: Id;
  schoolId: Id;
  schoolName: string;
  role: Role;
  capabilities: string[];
}

export interface Account {
  appUserId: Id;
  accountKind: "student" | "staff" | "platform";
  displayName: string;
  username: string;
  preferredLocale: Locale | null;
  gate: GateCode | null;
  consentState: string | null;
  currentNoticeId: Id | null;
  memberships: AccountMembership[];
}

export interface Compatibility {
  minimum: string | null;
  supported: boolean;
}

// The signed-in account and the client as a whole; these carry no school.
export const session = {
  me: op<() => Account>({
    method: "GET",
    path: "/api/v1/me",
    args: [],
    value: "body",
  }),
  compatibility: op<(platform: string, version: string) => Compatibility>({
    method: "GET",
    path: "/api/v1/client-compatibility",
    args: ["platform", "version"],
    query: ["platform", "version"],
    value: "body",
  }),
  signOut: op<() => void>({
    method: "POST",
    path: "/api/v1/session/sign-out",
    args: [],
    value: "none",
  }),
  setLocale: op<(locale: Locale) => void>({
    method: "PUT",
    path: "/api/v1/account/locale",
    args: ["locale"],
    body: ["locale"],
    value: "none",
  }),
};
