import type { SignOutChoice } from "../gates/signOut";
import type { ActiveAttemptPointer } from "../gates/openAttempt";
import type { Locale } from "../i18n/locale";
import type { LocaleController } from "../i18n/localeController";
import type { Account, AccountMembership } from "../service";
import type { Route } from "../frame/routes";
import type { AppDeps } from "./appDeps";
import type { DeviceRecords, OfflineSitting } from "./appParts";
import type { TaskTracker } from "./bounds";

export type SessionState =
  | { kind: "boot" }
  | { kind: "update"; minimum: string }
  | { kind: "signed_out" }
  | { kind: "error"; code: string | null }
  | { kind: "gate"; gate: "web_only" | "no_membership" }
  | { kind: "activate"; account: Account }
  | { kind: "choose"; memberships: AccountMembership[] }
  | { kind: "ready"; member: AccountMembership; usable: number }
  // The service is out of reach and a role goes on with what this device kept; the checks go on
  // trying behind it.
  | { kind: "offline"; sitting: OfflineSitting };

/** A user's own sign-out with answers still on the device: first sending, then asking. */
/** What is still on this device and not at the school: answers and lab mode notes (null: unknown). */
export interface LeftUnsent {
  unsent: number | null;
  events: number | null;
}

export type SignOutPrompt = { phase: "sending" } | ({ phase: "confirm" } & LeftUnsent);

export interface SessionView {
  readonly state: SessionState;
  readonly route: Route;
  /** Changes whenever a screen must be built afresh (the update screen keys on it). */
  readonly epoch: number;
  readonly account: Account | null;
  readonly prompt: SignOutPrompt | null;
}

export type CheckOption = { select: string } | { forceChoice: true };

/** The locale layer's part in start-up and sign-out. */
export interface SessionLocale {
  controller: Pick<LocaleController, "captureAccountRead" | "acceptAccount" | "acceptSchoolLocale">;
  prepareCleanup(): Promise<void>;
  /** After sign-out: the kept locale or English, and without keep also the light appearance. */
  resetDevice(keep: boolean, locale: Locale | null): void;
}

export interface SessionDeps {
  deps: Pick<
    AppDeps,
    | "api"
    | "store"
    | "identity"
    | "labOutbox"
    | "app"
    | "connectivity"
    | "onShellEvent"
    | "schoolLocale"
    | "now"
  >;
  locale: SessionLocale;
  /** What the roles keep on this device: open tests, unsent answers, lab records. */
  device?: DeviceRecords;
  signOutProcedure?: (choice: SignOutChoice) => Promise<Locale | null>;
  readPointer?: (membershipId: string) => Promise<ActiveAttemptPointer | null>;
  /** What to show while the service cannot be reached at start, for the sign-in kept here. */
  offlineStart?: (signedIn: string) => Promise<OfflineSitting | null>;
  unsent?: { count(): Promise<number | null>; send(): Promise<void> };
  tracker?: TaskTracker;
  quickBoundMs?: number;
  longBoundMs?: number;
  storeBoundMs?: number;
  outboxIntervalMs?: number;
}
