import type { FetchFunction } from "../net/relayFetch";
import { fail, ok } from "../result";
import type { Result } from "../result";
import type { KeyValueStore } from "../store/keyValueStore";
import { createFrontendApi, isSuccess, member } from "./frontendApi";
import type { ProviderAnswer } from "./frontendApi";
import {
  IDENTITY_RECORD_KEY,
  parseIdentityRecord,
  serializeIdentityRecord,
  type IdentityRecord,
} from "./record";
import { tokenExpiry } from "./sessionToken";
import {
  SECOND_FACTOR_FAILED,
  SIGN_IN_FAILED,
  SIGN_IN_SUPERSEDED,
  type Identity,
  type SecondFactorOutcome,
  type SecondFactorStrategy,
  type SignInStepOptions,
  type TicketOutcome,
} from "./types";

/** A cached token is renewed this long before it expires. */
export const TOKEN_MARGIN_MS = 10000;

export const TOKEN_UNAVAILABLE = "token unavailable";

export interface IdentityClientDeps {
  /** The Frontend API origin from the host configuration. */
  frontendApi: string;
  fetch: FetchFunction;
  store: KeyValueStore;
  now: () => number;
}

interface CachedToken {
  token: string;
  expiresAt: number;
  epoch: number;
}

interface PendingSecondFactor {
  client: string;
  signInId: string;
}

const CODE_STRATEGIES: readonly SecondFactorStrategy[] = ["totp", "backup_code"];

function offeredStrategies(response: unknown): SecondFactorStrategy[] {
  const offered = member(response, "supported_second_factors");
  if (!Array.isArray(offered)) return [];
  const strategies: SecondFactorStrategy[] = [];
  for (const entry of offered) {
    const strategy = member(entry, "strategy");
    const known = CODE_STRATEGIES.find((name) => name === strategy);
    if (known && !strategies.includes(known)) strategies.push(known);
  }
  return strategies;
}

function createdSession(response: unknown): string | null {
  const status = member(response, "status");
  const sessionId = member(response, "created_session_id");
  return status === "complete" && typeof sessionId === "string" && sessionId !== ""
    ? sessionId
    : null;
}

const always = () => true;

export function createIdentityClient(deps: IdentityClientDeps): Identity {
  const post = createFrontendApi(deps.frontendApi, deps.fetch);
  const { store, now } = deps;

  // Every change of who is signed in (a stored record, a sign-out) moves the epoch, so a token
  // refresh that was under way for the previous session neither caches nor deletes anything.
  let epoch = 0;
  let cached: CachedToken | null = null;
  let refreshing: { epoch: number; promise: Promise<string | null> } | null = null;
  let pendingSecondFactor: PendingSecondFactor | null = null;

  function changeSession(): number {
    epoch += 1;
    cached = null;
    refreshing = null;
    pendingSecondFactor = null;
    return epoch;
  }

  async function endSession(record: IdentityRecord): Promise<void> {
    await post(`/v1/client/sessions/${encodeURIComponent(record.sessionId)}/end`, {
      authorization: record.client,
    });
  }

  async function readRecord(): Promise<IdentityRecord | null> {
    return parseIdentityRecord(await store.get(IDENTITY_RECORD_KEY));
  }

  // The record is written only while the flow that asked for it still stands; a sign-in that was
  // cancelled or restarted meanwhile ends the session it just created instead.
  async function adopt(record: IdentityRecord, isCurrent: () => boolean): Promise<Result<void>> {
    if (!isCurrent()) {
      void endSession(record);
      return fail(SIGN_IN_SUPERSEDED, null);
    }
    const mine = changeSession();
    try {
      await store.set(IDENTITY_RECORD_KEY, serializeIdentityRecord(record));
    } catch {
      void endSession(record);
      return fail(SIGN_IN_FAILED, null);
    }
    if (!isCurrent()) {
      if (mine === epoch) {
        changeSession();
        await store.remove(IDENTITY_RECORD_KEY).catch(() => undefined);
      }
      void endSession(record);
      return fail(SIGN_IN_SUPERSEDED, null);
    }
    return ok(undefined);
  }

  async function refresh(started: number): Promise<string | null> {
    const record = await readRecord();
    if (started !== epoch || !record) return null;
    const requestedAt = now();
    const answer = await post(
      `/v1/client/sessions/${encodeURIComponent(record.sessionId)}/tokens`,
      {
        authorization: record.client,
      },
    );
    if (started !== epoch) return null;
    if (!answer) throw new Error(TOKEN_UNAVAILABLE);
    if (answer.status === 401 || answer.status === 404) {
      // Checked and queued in one step, so a sign-in that follows writes after this removal.
      await store.remove(IDENTITY_RECORD_KEY);
      return null;
    }
    if (!isSuccess(answer.status) || answer.body === null) throw new Error(TOKEN_UNAVAILABLE);
    const jwt = member(answer.body, "jwt");
    if (typeof jwt !== "string" || jwt === "") return null;
    cached = { token: jwt, expiresAt: tokenExpiry(jwt, requestedAt), epoch: started };
    return jwt;
  }

  function sharedRefresh(): Promise<string | null> {
    if (refreshing && refreshing.epoch === epoch) return refreshing.promise;
    const entry = { epoch, promise: refresh(epoch) };
    refreshing = entry;
    const settle = () => {
      if (refreshing === entry) refreshing = null;
    };
    entry.promise.then(settle, settle);
    return entry.promise;
  }

  async function getToken(): Promise<string | null> {
    // A refresh overtaken by a change of session says nothing about the new one: ask again.
    for (let round = 0; round < 3; round += 1) {
      const token = cached;
      if (token && token.epoch === epoch && token.expiresAt - TOKEN_MARGIN_MS > now()) {
        return token.token;
      }
      const started = epoch;
      const fresh = await sharedRefresh();
      if (started === epoch) return fresh;
    }
    return null;
  }

  async function signInWithTicket(
    ticket: string,
    options: SignInStepOptions = {},
  ): Promise<Result<TicketOutcome>> {
    const isCurrent = options.isCurrent ?? always;
    pendingSecondFactor = null;
    const answer = await post("/v1/client/sign_ins", { form: { strategy: "ticket", ticket } });
    if (!answer) return fail(SIGN_IN_FAILED, null);
    const response = member(answer.body, "response");
    if (!isSuccess(answer.status) || answer.authorization === null || response === undefined) {
      return fail(SIGN_IN_FAILED, answer.status);
    }
    const client = answer.authorization;
    const sessionId = createdSession(response);
    if (sessionId !== null) {
      const adopted = await adopt({ client, sessionId }, isCurrent);
      return adopted.ok ? ok({ status: "complete" }) : adopted;
    }
    const strategies = offeredStrategies(response);
    const signInId = member(response, "id");
    if (
      member(response, "status") === "needs_second_factor" &&
      typeof signInId === "string" &&
      signInId !== "" &&
      strategies.length > 0
    ) {
      if (!isCurrent()) return fail(SIGN_IN_SUPERSEDED, null);
      pendingSecondFactor = { client, signInId };
      return ok({ status: "needs_code", strategies });
    }
    return fail(SIGN_IN_FAILED, answer.status);
  }

  // The provider refuses a wrong or malformed code with 400 or 422; anything else that is not a
  // success (rate limit, service error, no answer) is a failed attempt, not a wrong code.
  function refusedCode(answer: ProviderAnswer): boolean {
    return answer.status === 400 || answer.status === 422 || isSuccess(answer.status);
  }

  async function completeSecondFactor(
    strategy: SecondFactorStrategy,
    code: string,
    options: SignInStepOptions = {},
  ): Promise<Result<SecondFactorOutcome>> {
    const isCurrent = options.isCurrent ?? always;
    const pending = pendingSecondFactor;
    if (!pending) return ok("expired");
    const answer = await post(
      `/v1/client/sign_ins/${encodeURIComponent(pending.signInId)}/attempt_second_factor`,
      { authorization: pending.client, form: { strategy, code } },
    );
    if (pendingSecondFactor !== pending) return ok("expired");
    if (!answer) return fail(SECOND_FACTOR_FAILED, null);
    const client = answer.authorization ?? pending.client;
    const sessionId = isSuccess(answer.status)
      ? createdSession(member(answer.body, "response"))
      : null;
    if (sessionId !== null) {
      const adopted = await adopt({ client, sessionId }, isCurrent);
      return adopted.ok ? ok("complete") : adopted;
    }
    if (answer.status === 404 || answer.status === 410) {
      pendingSecondFactor = null;
      return ok("expired");
    }
    if (!refusedCode(answer)) return fail(SECOND_FACTOR_FAILED, answer.status);
    pendingSecondFactor = { client, signInId: pending.signInId };
    return ok("wrong_code");
  }

  async function signOut(): Promise<void> {
    changeSession();
    const record = await readRecord().catch(() => null);
    let removal: unknown = null;
    await store.remove(IDENTITY_RECORD_KEY).catch((reason: unknown) => {
      removal = reason ?? new Error("identity record not removed");
    });
    if (record) await endSession(record).catch(() => undefined);
    if (removal !== null) throw removal;
  }

  return {
    tokens: { getToken },
    isSignedIn: async () => (await readRecord()) !== null,
    signInWithTicket,
    completeSecondFactor,
    signOut,
  };
}
