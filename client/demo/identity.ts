import {
  SIGN_IN_FAILED,
  SIGN_IN_SUPERSEDED,
  type Identity,
  type SecondFactorOutcome,
  type SignInStepOptions,
  type TicketOutcome,
} from "../core/identity/types";
import { fail, ok, type Result } from "../core/result";
import { isPersona, type Persona } from "./world/types";

export const DEMO_TOKEN = "demo";

// The demo's identity provider: signed out until a persona is chosen, then one session whose
// token is "demo". The persona decides which account of the sample school the token speaks for.
export interface DemoIdentity extends Identity {
  persona(): Persona | null;
  choosePersona(persona: Persona): Promise<void>;
}

export function createDemoIdentity(): DemoIdentity {
  let current: Persona | null = null;
  return {
    tokens: {
      getToken: async () => (current === null ? null : DEMO_TOKEN),
    },
    isSignedIn: async () => current !== null,
    // A demo "ticket" is the persona's name; there is nothing to redeem anywhere.
    signInWithTicket: async (
      ticket: string,
      options?: SignInStepOptions,
    ): Promise<Result<TicketOutcome>> => {
      if (!isPersona(ticket)) return fail(SIGN_IN_FAILED, null);
      if (options?.isCurrent && !options.isCurrent()) return fail(SIGN_IN_SUPERSEDED, null);
      current = ticket;
      return ok({ status: "complete" });
    },
    // Demo accounts never need a second factor, so no sign-in ever waits for one.
    completeSecondFactor: async (): Promise<Result<SecondFactorOutcome>> => ok("expired"),
    signOut: async () => {
      current = null;
    },
    persona: () => current,
    choosePersona: async (persona) => {
      current = persona;
    },
  };
}
