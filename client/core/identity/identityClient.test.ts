import { beforeEach, describe, expect, it, vi } from "vitest";
import { createClientStore, createDemoStore } from "../store";
import type { KeyValueStore } from "../store";
import { deferred } from "../ui/testing/deferred";
import type { Deferred } from "../ui/testing/deferred";
import { createIdentityClient } from "./identityClient";
import { IDENTITY_RECORD_KEY } from "./record";

const API = "https://clerk.example.test";

interface Sent {
  path: string;
  url: string;
  headers: Record<string, string>;
  form: Record<string, string> | null;
}

interface Answer {
  status: number;
  body?: unknown;
  authorization?: string;
}

type Route = (sent: Sent) => Answer | Promise<Answer> | "offline";

function jwt(claims: Record<string, unknown>): string {
  const part = (value: unknown) => Buffer.from(JSON.stringify(value)).toString("base64url");
  return `${part({ alg: "RS256" })}.${part(claims)}.sig`;
}

function setup() {
  let clock = 1_700_000_000_000;
  const sent: Sent[] = [];
  const routes = new Map<string, Route>();
  const fetch = async (input: RequestInfo | URL, init?: RequestInit) => {
    const request = new Request(input, init);
    const url = new URL(request.url);
    const headers: Record<string, string> = {};
    request.headers.forEach((value, name) => {
      headers[name] = value;
    });
    const text = await request.text();
    const entry: Sent = {
      path: url.pathname,
      url: request.url,
      headers,
      form: text ? Object.fromEntries(new URLSearchParams(text)) : null,
    };
    sent.push(entry);
    const route = routes.get(url.pathname);
    const answer = route ? await route(entry) : { status: 404, body: {} };
    if (answer === "offline") throw new TypeError("Failed to fetch");
    const responseHeaders: Record<string, string> = { "content-type": "application/json" };
    if (answer.authorization) responseHeaders.authorization = answer.authorization;
    return new Response(JSON.stringify(answer.body ?? {}), {
      status: answer.status,
      headers: responseHeaders,
    });
  };
  // The real store is one serial queue; the same here, so write order is as in the app.
  const memory = createDemoStore();
  const store: KeyValueStore = createClientStore({
    storeGet: (key) => memory.get(key),
    storeSet: (key, value) => memory.set(key, value),
    storeRemove: (key) => memory.remove(key),
    storeKeys: () => memory.keys(),
    storeWipe: () => memory.wipe(),
  });
  const identity = createIdentityClient({ frontendApi: `${API}/`, fetch, store, now: () => clock });
  return {
    identity,
    sent,
    routes,
    memory,
    now: () => clock,
    advance: (ms: number) => {
      clock += ms;
    },
    paths: () => sent.map((s) => s.path),
  };
}

const TICKET_PATH = "/v1/client/sign_ins";
const TOKEN_PATH = "/v1/client/sessions/sess_1/tokens";
const END_PATH = "/v1/client/sessions/sess_1/end";

function completeAnswer(sessionId = "sess_1", client = "client-token"): Answer {
  return {
    status: 200,
    authorization: client,
    body: { response: { status: "complete", created_session_id: sessionId } },
  };
}

let t: ReturnType<typeof setup>;
beforeEach(() => {
  t = setup();
});

async function signedIn(sessionId = "sess_1") {
  await t.memory.set(IDENTITY_RECORD_KEY, JSON.stringify({ client: "client-token", sessionId }));
}

function tokenAnswer(secondsLeft: number, claims: Record<string, unknown> = {}): Answer {
  return {
    status: 200,
    body: { jwt: jwt({ exp: Math.floor(t.now() / 1000) + secondsLeft, ...claims }) },
  };
}

describe("ticket redemption", () => {
  it("posts the ticket as a form and stores the client token and session", async () => {
    t.routes.set(TICKET_PATH, () => completeAnswer());
    expect(await t.identity.signInWithTicket("tk_1")).toEqual({
      ok: true,
      value: { status: "complete" },
    });
    const [call] = t.sent;
    expect(call?.url).toBe(`${API}/v1/client/sign_ins?_is_native=1`);
    expect(call?.form).toEqual({ strategy: "ticket", ticket: "tk_1" });
    expect(call?.headers["content-type"]).toBe("application/x-www-form-urlencoded");
    expect(call?.headers.authorization).toBeUndefined();
    expect(JSON.parse((await t.memory.get(IDENTITY_RECORD_KEY)) ?? "")).toEqual({
      client: "client-token",
      sessionId: "sess_1",
    });
    expect(await t.identity.isSignedIn()).toBe(true);
  });

  it.each<[string, Answer | "offline"]>([
    ["a refusal", { status: 422, authorization: "c", body: { errors: [] } }],
    ["no client token", { ...completeAnswer(), authorization: undefined }],
    ["no response member", { status: 200, authorization: "c", body: {} }],
    [
      "only an e-mail code",
      {
        status: 200,
        authorization: "c",
        body: {
          response: {
            status: "needs_second_factor",
            id: "sia_1",
            supported_second_factors: [{ strategy: "email_code" }],
          },
        },
      },
    ],
    ["no connection", "offline"],
  ])("fails on %s and stores nothing", async (_name, answer) => {
    t.routes.set(TICKET_PATH, () => answer);
    const result = await t.identity.signInWithTicket("tk_1");
    expect(result.ok).toBe(false);
    expect(await t.identity.isSignedIn()).toBe(false);
  });

  it("offers only the code strategies it can complete, in the provider's order", async () => {
    t.routes.set(TICKET_PATH, () => ({
      status: 200,
      authorization: "c1",
      body: {
        response: {
          status: "needs_second_factor",
          id: "sia_1",
          supported_second_factors: [
            { strategy: "backup_code" },
            { strategy: "phone_code" },
            { strategy: "totp" },
          ],
        },
      },
    }));
    expect(await t.identity.signInWithTicket("tk_1")).toEqual({
      ok: true,
      value: { status: "needs_code", strategies: ["backup_code", "totp"] },
    });
    expect(await t.identity.isSignedIn()).toBe(false);
  });
});

describe("a sign-in whose flow was cancelled while its ticket was redeemed", () => {
  it("stores nothing and ends the session it created", async () => {
    let current = true;
    t.routes.set(TICKET_PATH, () => {
      current = false;
      return completeAnswer();
    });
    t.routes.set(END_PATH, () => ({ status: 200 }));
    const result = await t.identity.signInWithTicket("tk_1", { isCurrent: () => current });
    expect(result.ok).toBe(false);
    expect(await t.memory.get(IDENTITY_RECORD_KEY)).toBeNull();
    expect(t.sent.find((s) => s.path === END_PATH)?.headers.authorization).toBe("client-token");
  });

  it("takes the record back when the flow is cancelled during the write", async () => {
    let current = true;
    const slowSet = deferred<void>();
    let writing = false;
    const original = t.memory.set;
    t.memory.set = async (key, value) => {
      writing = true;
      await slowSet.promise;
      return original(key, value);
    };
    t.routes.set(TICKET_PATH, () => completeAnswer());
    const signingIn = t.identity.signInWithTicket("tk_1", { isCurrent: () => current });
    await vi.waitFor(() => expect(writing).toBe(true));
    current = false;
    slowSet.resolve();
    expect((await signingIn).ok).toBe(false);
    expect(await t.identity.isSignedIn()).toBe(false);
    expect(t.paths()).toContain(END_PATH);
  });
});

describe("second factor", () => {
  beforeEach(async () => {
    t.routes.set(TICKET_PATH, () => ({
      status: 200,
      authorization: "pending-client",
      body: {
        response: {
          status: "needs_second_factor",
          id: "sia 1",
          supported_second_factors: [{ strategy: "totp" }],
        },
      },
    }));
    await t.identity.signInWithTicket("tk_1");
  });

  const FACTOR_PATH = "/v1/client/sign_ins/sia%201/attempt_second_factor";

  it("completes with the pending client token and keeps the newer one it gets back", async () => {
    t.routes.set(FACTOR_PATH, () => completeAnswer("sess_9", "newer-client"));
    expect(await t.identity.completeSecondFactor("totp", "123456")).toEqual({
      ok: true,
      value: "complete",
    });
    const call = t.sent.at(-1);
    expect(call?.headers.authorization).toBe("pending-client");
    expect(call?.form).toEqual({ strategy: "totp", code: "123456" });
    expect(JSON.parse((await t.memory.get(IDENTITY_RECORD_KEY)) ?? "")).toEqual({
      client: "newer-client",
      sessionId: "sess_9",
    });
  });

  it.each<[string, Answer | "offline", unknown]>([
    [
      "a refused code",
      { status: 422, body: { errors: [{ code: "form_code_incorrect" }] } },
      "wrong_code",
    ],
    ["a sign-in the provider forgot", { status: 404 }, "expired"],
    ["a sign-in that is gone", { status: 410 }, "expired"],
    ["a rate limit", { status: 429 }, null],
    ["a service error", { status: 503 }, null],
    ["no connection", "offline", null],
  ])("answers %s", async (_name, answer, value) => {
    t.routes.set(FACTOR_PATH, () => answer);
    const result = await t.identity.completeSecondFactor("totp", "123456");
    if (value === null) expect(result.ok).toBe(false);
    else expect(result).toEqual({ ok: true, value });
    expect(await t.identity.isSignedIn()).toBe(false);
  });

  it("lets the user try again after a wrong code, but not after the sign-in expired", async () => {
    t.routes.set(FACTOR_PATH, () => ({ status: 422 }));
    await t.identity.completeSecondFactor("totp", "000000");
    t.routes.set(FACTOR_PATH, () => ({ status: 404 }));
    await t.identity.completeSecondFactor("totp", "000000");
    const sentBefore = t.sent.length;
    expect(await t.identity.completeSecondFactor("totp", "123456")).toEqual({
      ok: true,
      value: "expired",
    });
    expect(t.sent).toHaveLength(sentBefore);
  });
});

describe("session tokens", () => {
  it("refreshes a token expiring in 9 s and reuses one expiring in 11 s", async () => {
    await signedIn();
    let left = 9;
    t.routes.set(TOKEN_PATH, () => tokenAnswer(left));
    const first = await t.identity.tokens.getToken();
    await t.identity.tokens.getToken();
    expect(t.paths().filter((p) => p === TOKEN_PATH)).toHaveLength(2);

    left = 11;
    t.sent.length = 0;
    const fresh = await t.identity.tokens.getToken();
    expect(fresh).not.toBe(first);
    expect(await t.identity.tokens.getToken()).toBe(fresh);
    expect(t.paths()).toEqual([TOKEN_PATH]);
    expect(t.sent[0]?.headers.authorization).toBe("client-token");
  });

  it("sends one token request for two callers", async () => {
    await signedIn();
    const answer = deferred<Answer>();
    t.routes.set(TOKEN_PATH, () => answer.promise);
    const both = Promise.all([t.identity.tokens.getToken(), t.identity.tokens.getToken()]);
    await new Promise((resolve) => setTimeout(resolve, 0));
    answer.resolve(tokenAnswer(60));
    const [a, b] = await both;
    expect(a).toBe(b);
    expect(a).not.toBeNull();
    expect(t.paths()).toEqual([TOKEN_PATH]);
  });

  it("judges the lifetime from iat when the computer's clock is wrong", async () => {
    await signedIn();
    const serverSeconds = Math.floor(t.now() / 1000) - 3600;
    t.routes.set(TOKEN_PATH, () => ({
      status: 200,
      body: { jwt: jwt({ iat: serverSeconds, exp: serverSeconds + 60 }) },
    }));
    const token = await t.identity.tokens.getToken();
    t.advance(45_000);
    expect(await t.identity.tokens.getToken()).toBe(token);
    t.advance(10_000);
    await t.identity.tokens.getToken();
    expect(t.paths().filter((p) => p === TOKEN_PATH)).toHaveLength(2);
  });

  it("treats a token without a readable expiry as always stale", async () => {
    await signedIn();
    t.routes.set(TOKEN_PATH, () => ({ status: 200, body: { jwt: "not-a-jwt" } }));
    expect(await t.identity.tokens.getToken()).toBe("not-a-jwt");
    await t.identity.tokens.getToken();
    expect(t.paths()).toEqual([TOKEN_PATH, TOKEN_PATH]);
  });

  it.each([401, 404])("deletes the record when the provider answers %i", async (status) => {
    await signedIn();
    t.routes.set(TOKEN_PATH, () => ({ status }));
    expect(await t.identity.tokens.getToken()).toBeNull();
    expect(await t.identity.isSignedIn()).toBe(false);
  });

  it.each<[string, Answer | "offline"]>([
    ["a service error", { status: 500 }],
    ["no connection", "offline"],
  ])("keeps the record and rejects on %s", async (_name, answer) => {
    await signedIn();
    t.routes.set(TOKEN_PATH, () => answer);
    await expect(t.identity.tokens.getToken()).rejects.toThrow("token unavailable");
    expect(await t.identity.isSignedIn()).toBe(true);
  });

  it("answers null without a record or with one that is not JSON", async () => {
    expect(await t.identity.tokens.getToken()).toBeNull();
    await t.memory.set(IDENTITY_RECORD_KEY, "{not json");
    expect(await t.identity.tokens.getToken()).toBeNull();
    expect(await t.identity.isSignedIn()).toBe(false);
    expect(t.sent).toHaveLength(0);
  });
});

describe("a token refresh overtaken by sign-out or a new sign-in", () => {
  let answer: Deferred<Answer>;
  beforeEach(async () => {
    await signedIn();
    answer = deferred<Answer>();
    t.routes.set(TOKEN_PATH, () => answer.promise);
    t.routes.set(END_PATH, () => ({ status: 200 }));
  });

  it("does not put the old session's token back after sign-out", async () => {
    const refreshing = t.identity.tokens.getToken();
    await new Promise((resolve) => setTimeout(resolve, 0));
    await t.identity.signOut();
    answer.resolve(tokenAnswer(60));
    expect(await refreshing).toBeNull();
    expect(await t.identity.tokens.getToken()).toBeNull();
  });

  it("does not delete the new session's record when the old one answers 401", async () => {
    const refreshing = t.identity.tokens.getToken();
    await new Promise((resolve) => setTimeout(resolve, 0));
    t.routes.set(TICKET_PATH, () => completeAnswer("sess_2", "client-2"));
    await t.identity.signInWithTicket("tk_2");
    t.routes.set("/v1/client/sessions/sess_2/tokens", () => tokenAnswer(60, { sid: "sess_2" }));
    answer.resolve({ status: 401 });
    const token = await refreshing;
    expect(await t.identity.isSignedIn()).toBe(true);
    expect(JSON.parse(atob((token ?? "").split(".")[1] ?? "")).sid).toBe("sess_2");
  });
});

describe("sign-out", () => {
  it("deletes the record and ends the stored session with its client token", async () => {
    await signedIn();
    t.routes.set(END_PATH, () => ({ status: 500 }));
    await t.identity.signOut();
    expect(await t.identity.isSignedIn()).toBe(false);
    const end = t.sent.find((s) => s.path === END_PATH);
    expect(end?.url).toBe(`${API}${END_PATH}?_is_native=1`);
    expect(end?.headers.authorization).toBe("client-token");
  });

  it("sends nothing without a stored record", async () => {
    await t.identity.signOut();
    expect(t.sent).toHaveLength(0);
  });
});
