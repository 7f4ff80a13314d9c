import type { Result } from "../result";
import type { TokenSource } from "../service/config";

export type { TokenSource } from "../service/config";

/** The second-factor strategies the desktop client can complete; others are never offered. */
export type SecondFactorStrategy = "totp" | "backup_code";

export type TicketOutcome =
  { status: "complete" } | { status: "needs_code"; strategies: SecondFactorStrategy[] };

export type SecondFactorOutcome = "complete" | "expired" | "wrong_code";

/**
 * Tells a sign-in step whether the flow that started it still stands. A step whose flow was
 * cancelled or restarted must not leave a session behind.
 */
export type StillCurrent = () => boolean;

export interface SignInStepOptions {
  isCurrent?: StillCurrent;
}

/**
 * The signed-in identity as the rest of the client sees it. The real client talks to the
 * identity provider through the relay; the demo keeps everything in memory.
 *
 * Failures are values: `signInWithTicket` fails with "SIGN_IN_FAILED" (or "SIGN_IN_SUPERSEDED"
 * when its flow was no longer current), `completeSecondFactor` fails when the call itself failed
 * (no connection, service error, rate limit) rather than the code being refused.
 * `tokens.getToken` answers null when there is no session and rejects when a token could not be
 * had right now (the service layer turns that into an offline failure).
 */
export interface Identity {
  tokens: TokenSource;
  isSignedIn(): Promise<boolean>;
  signInWithTicket(ticket: string, options?: SignInStepOptions): Promise<Result<TicketOutcome>>;
  completeSecondFactor(
    strategy: SecondFactorStrategy,
    code: string,
    options?: SignInStepOptions,
  ): Promise<Result<SecondFactorOutcome>>;
  signOut(): Promise<void>;
}

export const SIGN_IN_FAILED = "SIGN_IN_FAILED";
export const SIGN_IN_SUPERSEDED = "SIGN_IN_SUPERSEDED";
export const SECOND_FACTOR_FAILED = "SECOND_FACTOR_FAILED";
