import type { Identity, SecondFactorStrategy } from "../identity/types";
import { parseCallback } from "./callback";
import { randomState, type RandomSource } from "./randomState";
import type { SealedBox, SealedBoxFactory } from "./sealedBox";

/** A pending sign-in older than this is refused: the web page's ticket is short-lived too. */
export const SIGN_IN_TTL_MS = 600000;

export const SIGN_IN_PATH = "/desktop/sign-in";

export type StartOutcome = "waiting" | "open_failed" | "failed" | "ignored";

export type CallbackOutcome =
  | "ignored"
  | "no_pending"
  | "malformed"
  | "state_mismatch"
  | "expired"
  | "signed_in"
  | "needs_code"
  | "failed";

export type CodeOutcome = "signed_in" | "wrong_code" | "expired" | "failed";

export interface SignInFlow {
  /** Opens the browser on the sign-in page with a new key and state. */
  start(): Promise<StartOutcome>;
  /** Drops the pending sign-in; any step still running drops its outcome. */
  cancel(): void;
  readonly isPending: boolean;
  /** Treats deep-link URLs in order; the first that is not `ignored` decides. */
  handle(urls: readonly string[]): Promise<CallbackOutcome>;
  submitCode(strategy: SecondFactorStrategy, code: string): Promise<CodeOutcome>;
  readonly secondFactors: readonly SecondFactorStrategy[];
}

export interface SignInFlowDeps {
  shell: { openWeb(path: string): Promise<void> };
  boxes: SealedBoxFactory;
  identity: Pick<Identity, "signInWithTicket" | "completeSecondFactor">;
  random: RandomSource;
  now: () => number;
}

interface Pending {
  box: SealedBox;
  state: string;
  startedAt: number;
}

export function createSignInFlow(deps: SignInFlowDeps): SignInFlow {
  let generation = 0;
  let pending: Pending | null = null;
  let codeStrategies: readonly SecondFactorStrategy[] = [];

  function reset(): number {
    generation += 1;
    pending = null;
    codeStrategies = [];
    return generation;
  }

  async function start(): Promise<StartOutcome> {
    const mine = reset();
    let box: SealedBox;
    try {
      box = await deps.boxes.create();
    } catch {
      return mine === generation ? "failed" : "ignored";
    }
    if (mine !== generation) return "ignored";
    const state = randomState(deps.random);
    pending = { box, state, startedAt: deps.now() };
    const query = `key=${encodeURIComponent(box.publicKey)}&state=${encodeURIComponent(state)}`;
    try {
      await deps.shell.openWeb(`${SIGN_IN_PATH}?${query}`);
    } catch {
      if (mine !== generation) return "ignored";
      pending = null;
      return "open_failed";
    }
    return mine === generation ? "waiting" : "ignored";
  }

  async function handleOne(url: string): Promise<CallbackOutcome> {
    const parsed = parseCallback(url, pending?.state ?? null);
    if (parsed.kind === "ignored") return "ignored";
    const current = pending;
    if (!current) return "no_pending";
    if (parsed.kind !== "ok") return parsed.kind;

    // From here on the pending sign-in is used up: a replay of the same link finds nothing.
    pending = null;
    codeStrategies = [];
    if (deps.now() - current.startedAt > SIGN_IN_TTL_MS) return "expired";

    const mine = generation;
    const isCurrent = () => mine === generation;
    const ticket = await current.box.open(parsed.sealed);
    if (!isCurrent()) return "ignored";
    if (!ticket.ok) return "failed";

    const redeemed = await deps.identity.signInWithTicket(ticket.value, { isCurrent });
    if (!isCurrent()) return "ignored";
    if (!redeemed.ok) return "failed";
    if (redeemed.value.status === "complete") return "signed_in";
    codeStrategies = redeemed.value.strategies;
    return "needs_code";
  }

  async function handle(urls: readonly string[]): Promise<CallbackOutcome> {
    const mine = generation;
    for (const url of urls) {
      const outcome = await handleOne(url);
      if (outcome !== "ignored") return outcome;
      if (mine !== generation) return "ignored";
    }
    return "ignored";
  }

  async function submitCode(strategy: SecondFactorStrategy, code: string): Promise<CodeOutcome> {
    if (!codeStrategies.includes(strategy)) {
      codeStrategies = [];
      return "expired";
    }
    const mine = generation;
    const isCurrent = () => mine === generation;
    const result = await deps.identity.completeSecondFactor(strategy, code.trim(), { isCurrent });
    if (!isCurrent()) return "expired";
    if (!result.ok) return "failed";
    if (result.value === "wrong_code") return "wrong_code";
    codeStrategies = [];
    return result.value === "complete" ? "signed_in" : "expired";
  }

  return {
    start,
    cancel: () => {
      reset();
    },
    get isPending() {
      return pending !== null;
    },
    handle,
    submitCode,
    get secondFactors() {
      return codeStrategies;
    },
  };
}
