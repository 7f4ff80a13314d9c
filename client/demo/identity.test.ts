import { createDemoIdentity } from "./identity";

describe("demo identity", () => {
  it("is signed out until a persona is chosen, then hands out the demo token", async () => {
    const identity = createDemoIdentity();
    expect(await identity.isSignedIn()).toBe(false);
    expect(await identity.tokens.getToken()).toBeNull();
    await identity.choosePersona("teacher");
    expect(await identity.isSignedIn()).toBe(true);
    expect(await identity.tokens.getToken()).toBe("demo");
    await identity.signOut();
    expect(await identity.tokens.getToken()).toBeNull();
    expect(identity.persona()).toBeNull();
  });

  it.each([
    [
      "a persona name",
      "student",
      undefined,
      { ok: true, value: { status: "complete" } },
      "student",
    ],
    [
      "anything else",
      "eyJhbGciOi",
      undefined,
      { ok: false, error: { code: "SIGN_IN_FAILED", status: null } },
      null,
    ],
    [
      "a flow that was cancelled",
      "student",
      () => false,
      { ok: false, error: { code: "SIGN_IN_SUPERSEDED", status: null } },
      null,
    ],
  ])("redeems %s as a ticket", async (_name, ticket, isCurrent, outcome, persona) => {
    const identity = createDemoIdentity();
    expect(await identity.signInWithTicket(ticket, isCurrent ? { isCurrent } : undefined)).toEqual(
      outcome,
    );
    expect(identity.persona()).toBe(persona);
  });
});
