import { computedFromBody } from "../mapping";
import { op } from "../operation";
import {
  isRecord,
  listOf,
  objectOf,
  requiredText,
  text,
  textOrNull,
  texts,
  type JsonRecord,
} from "../readers";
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

const ACCOUNT_KINDS = new Set(["student", "staff", "platform"]);

function readMembership(entry: unknown): AccountMembership | null {
  if (!isRecord(entry)) return null;
  return {
    membershipId: requiredText(entry.membershipId, "membershipId"),
    schoolId: requiredText(entry.schoolId, "schoolId"),
    schoolName: text(entry.schoolName),
    // An unknown role is kept as sent; eligibility admits only the three it knows.
    role: text(entry.role) as Role,
    capabilities: texts(entry.capabilities),
  };
}

/**
 * The account record as the screens use it. Without an id it is unreadable. A gate that is not
 * a text still counts as a step left to do, so a damaged answer never opens the app.
 */
export function readAccount(body: JsonRecord): Account {
  const gate = body.gate;
  const kind = text(body.accountKind);
  const locale = body.preferredLocale;
  return {
    ...body,
    appUserId: requiredText(body.appUserId, "appUserId"),
    accountKind: (ACCOUNT_KINDS.has(kind) ? kind : "staff") as Account["accountKind"],
    displayName: text(body.displayName) || text(body.username),
    username: text(body.username),
    preferredLocale: locale === "en" || locale === "mr" ? locale : null,
    gate:
      gate === null || gate === undefined ? null : typeof gate === "string" ? gate : "UNREADABLE",
    consentState: textOrNull(body.consentState),
    currentNoticeId: textOrNull(body.currentNoticeId),
    memberships: listOf(body.memberships, readMembership),
  };
}

/** A compatibility answer that cannot be read never blocks the client. */
export function readCompatibility(body: JsonRecord): Compatibility {
  const answer = objectOf(body);
  return { minimum: textOrNull(answer.minimum), supported: answer.supported !== false };
}

// The signed-in account and the client as a whole; these carry no school.
export const session = {
  me: op<() => Account>({
    method: "GET",
    path: "/api/v1/me",
    args: [],
    value: computedFromBody(readAccount),
  }),
  compatibility: op<(platform: string, version: string) => Compatibility>({
    method: "GET",
    path: "/api/v1/client-compatibility",
    args: ["platform", "version"],
    query: ["platform", "version"],
    value: computedFromBody(readCompatibility),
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
