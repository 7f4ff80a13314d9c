import type { NetRequest, NetResponse } from "../host/types";
import { createRelayFetch } from "./relayFetch";

function relay(answer: Partial<NetResponse> | Error = {}) {
  const sent: NetRequest[] = [];
  const netFetch = vi.fn(async (request: NetRequest) => {
    sent.push(request);
    if (answer instanceof Error) throw "net: offline";
    return { status: 200, headers: {}, body: "", ...answer };
  });
  return { fetch: createRelayFetch(netFetch), sent };
}

describe("relay fetch adapter", () => {
  it("sends the absolute URL, method and lower-cased headers", async () => {
    const { fetch, sent } = relay();
    await fetch("https://svc.test/api/v1/me?x=1", {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Client-Version": "1.0.0" },
      body: '{"a":1}',
    });
    expect(sent).toEqual([
      {
        url: "https://svc.test/api/v1/me?x=1",
        method: "POST",
        headers: { "content-type": "application/json", "x-client-version": "1.0.0" },
        body: '{"a":1}',
      },
    ]);
  });

  it.each([
    ["GET", undefined],
    ["DELETE", ""],
    ["POST", undefined],
  ])("sends a null body for %s with body %j", async (method, body) => {
    const { fetch, sent } = relay();
    await fetch("https://svc.test/x", { method, body });
    expect(sent[0]?.body).toBeNull();
  });

  it("turns a relay rejection into the standard network error", async () => {
    const { fetch } = relay(new Error());
    const failure = await fetch("https://svc.test/x").catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(TypeError);
    expect((failure as TypeError).message).toBe("Failed to fetch");
  });

  it("builds the response from status, headers and body", async () => {
    const { fetch } = relay({
      status: 409,
      headers: { "content-type": "application/json" },
      body: "{}",
    });
    const response = await fetch("https://svc.test/x");
    expect(response.status).toBe(409);
    expect(response.headers.get("Content-Type")).toBe("application/json");
    expect(await response.text()).toBe("{}");
  });

  it.each([204, 205, 304])("gives a %i answer no body", async (status) => {
    const { fetch } = relay({ status, body: "" });
    const response = await fetch("https://svc.test/x");
    expect(response.status).toBe(status);
    expect(response.body).toBeNull();
  });

  it.each([101, 99, 600])("answers status %i as a failed fetch", async (status) => {
    const { fetch } = relay({ status });
    await expect(fetch("https://svc.test/x")).rejects.toThrow(new TypeError("Failed to fetch"));
  });
});
