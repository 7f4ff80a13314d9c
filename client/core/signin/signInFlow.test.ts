import { webcrypto } from "node:crypto";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { fail, ok } from "../result";
import type { Result } from "../result";
import type { SecondFactorOutcome, SignInStepOptions, TicketOutcome } from "../identity/types";
import { deferred } from "../ui/testing/deferred";
import { createSealedBoxFactory } from "./sealedBox";
import { createSignInFlow, SIGN_IN_TTL_MS } from "./signInFlow";
import { sealTicket } from "./testing/sealTicket";

const subtle = webcrypto.subtle as SubtleCrypto;

function setup() {
  let clock = 1_000_000;
  const opened: string[] = [];
  const openWeb = vi.fn(async (path: string) => {
    opened.push(path);
  });
  const redeemed: { ticket: string; options?: SignInStepOptions }[] = [];
  const identity = {
    ticketAnswer: async (): Promise<Result<TicketOutcome>> => ok({ status: "complete" }),
    codeAnswer: async (): Promise<Result<SecondFactorOutcome>> => ok("complete"),
    signInWithTicket: vi.fn(async (ticket: string, options?: SignInStepOptions) => {
      redeemed.push({ ticket, options });
      return identity.ticketAnswer();
    }),
    completeSecondFactor: vi.fn(async () => identity.codeAnswer()),
  };
  let counter = 0;
  const flow = createSignInFlow({
    shell: { openWeb },
    boxes: createSealedBoxFactory(subtle),
    identity,
    random: { bytes: (n) => Uint8Array.from({ length: n }, () => (counter += 7) & 0xff) },
    now: () => clock,
  });

  function lastPage() {
    const path = opened.at(-1) ?? "";
    const query = new URLSearchParams(path.slice(path.indexOf("?") + 1));
    return { path, key: query.get("key") ?? "", state: query.get("state") ?? "" };
  }

  async function callbackFor(page = lastPage(), ticket = "ticket-1") {
    const sealed = await sealTicket(page.key, ticket, { subtle });
    return `veridex://auth/callback?sealed=${encodeURIComponent(sealed)}&state=${encodeURIComponent(page.state)}`;
  }

  return {
    flow,
    identity,
    openWeb,
    redeemed,
    lastPage,
    callbackFor,
    advance: (ms: number) => {
      clock += ms;
    },
  };
}

let t: ReturnType<typeof setup>;
beforeEach(() => {
  t = setup();
});

describe("sign-in flow", () => {
  it("opens the sign-in page with the box's key and a 32-character state", async () => {
    expect(await t.flow.start()).toBe("waiting");
    const page = t.lastPage();
    expect(page.path.startsWith("/desktop/sign-in?key=")).toBe(true);
    expect(page.state).toMatch(/^[A-Za-z0-9_-]{32}$/);
    expect(page.key).toMatch(/^[A-Za-z0-9_-]{87}$/);
    expect(t.flow.isPending).toBe(true);
  });

  it("signs in with the ticket from a callback for the pending sign-in", async () => {
    await t.flow.start();
    expect(await t.flow.handle([await t.callbackFor(undefined, "the-ticket")])).toBe("signed_in");
    expect(t.redeemed[0]?.ticket).toBe("the-ticket");
    expect(t.flow.isPending).toBe(false);
  });

  it("keeps the sign-in pending after a wrong state or a malformed value", async () => {
    await t.flow.start();
    const page = t.lastPage();
    expect(await t.flow.handle([await t.callbackFor({ ...page, state: "x".repeat(32) })])).toBe(
      "state_mismatch",
    );
    const threeParts = `veridex://auth/callback?sealed=v1.AAA.BBB&state=${page.state}`;
    expect(await t.flow.handle([threeParts])).toBe("malformed");
    expect(t.flow.isPending).toBe(true);
    expect(await t.flow.handle([await t.callbackFor(page)])).toBe("signed_in");
  });

  it("refuses a callback one millisecond past the limit, and a repeat finds nothing", async () => {
    await t.flow.start();
    const link = await t.callbackFor();
    t.advance(SIGN_IN_TTL_MS + 1);
    expect(await t.flow.handle([link])).toBe("expired");
    expect(t.flow.isPending).toBe(false);
    expect(await t.flow.handle([link])).toBe("no_pending");
    expect(t.identity.signInWithTicket).not.toHaveBeenCalled();
  });

  it("still accepts a callback at exactly the limit", async () => {
    await t.flow.start();
    const link = await t.callbackFor();
    t.advance(SIGN_IN_TTL_MS);
    expect(await t.flow.handle([link])).toBe("signed_in");
  });

  it("does not accept the same callback twice", async () => {
    await t.flow.start();
    const link = await t.callbackFor();
    expect(await t.flow.handle([link])).toBe("signed_in");
    expect(await t.flow.handle([link])).toBe("no_pending");
    expect(t.identity.signInWithTicket).toHaveBeenCalledTimes(1);
  });

  it("skips unrelated links and lets the first sign-in callback decide", async () => {
    await t.flow.start();
    const page = t.lastPage();
    const wrong = await t.callbackFor({ ...page, state: "y".repeat(32) });
    expect(await t.flow.handle(["veridex://open/home", wrong, await t.callbackFor(page)])).toBe(
      "state_mismatch",
    );
    expect(await t.flow.handle(["veridex://open/home"])).toBe("ignored");
  });

  it("answers a callback with no sign-in started", async () => {
    expect(await t.flow.handle(["veridex://auth/callback?sealed=v1.A.B.C&state=s"])).toBe(
      "no_pending",
    );
  });

  it("makes the first page's callback a mismatch after the browser is opened again", async () => {
    await t.flow.start();
    const first = t.lastPage();
    await t.flow.start();
    expect(t.lastPage().key).not.toBe(first.key);
    expect(await t.flow.handle([await t.callbackFor(first)])).toBe("state_mismatch");
  });

  it("fails a ticket sealed to another key without redeeming anything", async () => {
    await t.flow.start();
    const page = t.lastPage();
    const stranger = await createSealedBoxFactory(subtle).create();
    const link = await t.callbackFor({ ...page, key: stranger.publicKey });
    expect(await t.flow.handle([link])).toBe("failed");
    expect(t.identity.signInWithTicket).not.toHaveBeenCalled();
  });

  it("drops a redemption overtaken by cancel and tells the identity it is no longer current", async () => {
    const answer = deferred<Result<TicketOutcome>>();
    t.identity.ticketAnswer = () => answer.promise;
    await t.flow.start();
    const handling = t.flow.handle([await t.callbackFor()]);
    await vi.waitFor(() => expect(t.redeemed).toHaveLength(1));
    t.flow.cancel();
    expect(t.redeemed[0]?.options?.isCurrent?.()).toBe(false);
    answer.resolve(ok({ status: "complete" }));
    expect(await handling).toBe("ignored");
  });

  it("drops the pending sign-in when the browser cannot be opened", async () => {
    t.openWeb.mockRejectedValueOnce("open: no handler");
    expect(await t.flow.start()).toBe("open_failed");
    expect(t.flow.isPending).toBe(false);
  });

  it("fails when redemption fails", async () => {
    t.identity.ticketAnswer = async () => fail("SIGN_IN_FAILED", 400);
    await t.flow.start();
    expect(await t.flow.handle([await t.callbackFor()])).toBe("failed");
  });

  describe("second factor", () => {
    beforeEach(async () => {
      t.identity.ticketAnswer = async () =>
        ok({ status: "needs_code", strategies: ["backup_code", "totp"] });
      await t.flow.start();
      expect(await t.flow.handle([await t.callbackFor()])).toBe("needs_code");
    });

    it("offers the strategies in the provider's order and sends the trimmed code", async () => {
      expect(t.flow.secondFactors).toEqual(["backup_code", "totp"]);
      expect(await t.flow.submitCode("totp", " 123456 ")).toBe("signed_in");
      expect(t.identity.completeSecondFactor).toHaveBeenCalledWith(
        "totp",
        "123456",
        expect.anything(),
      );
      expect(t.flow.secondFactors).toEqual([]);
    });

    it.each([
      ["a refused code keeps the strategies", ok("wrong_code" as const), "wrong_code", 2],
      ["an ended sign-in clears them", ok("expired" as const), "expired", 0],
      ["a failed call is not a wrong code", fail<SecondFactorOutcome>(null, null), "failed", 2],
    ])("%s", async (_name, answer, outcome, left) => {
      t.identity.codeAnswer = async () => answer;
      expect(await t.flow.submitCode("totp", "123456")).toBe(outcome);
      expect(t.flow.secondFactors).toHaveLength(left);
    });

    it("answers a strategy that was not offered, or a restarted flow, as expired", async () => {
      const answer = deferred<Result<SecondFactorOutcome>>();
      t.identity.codeAnswer = () => answer.promise;
      const submitting = t.flow.submitCode("totp", "123456");
      t.flow.cancel();
      answer.resolve(ok("complete"));
      expect(await submitting).toBe("expired");
      expect(await t.flow.submitCode("totp", "123456")).toBe("expired");
    });
  });
});
