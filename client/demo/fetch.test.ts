import { createDemoFetch } from "./fetch";
import type { DemoHandler } from "./handler";
import { json, toResponse } from "./http";

const URL = "https://demo.veridex.invalid/api/v1/me";

async function codeOf(response: Response) {
  const body = (await response.json()) as { error?: { code: string } };
  return [response.status, body.error?.code ?? null];
}

describe("the demo's fetch", () => {
  afterEach(() => vi.useRealTimers());

  it("answers what the demo answers", async () => {
    const fetch = createDemoFetch(async () => toResponse(json(200, { ok: 1 })));
    expect(await (await fetch(URL)).json()).toEqual({ ok: 1 });
  });

  it("answers a demo fault as a failing service, never as a lost connection", async () => {
    const fetch = createDemoFetch(async () => {
      throw new TypeError("cannot read the sheet");
    });
    expect(await codeOf(await fetch(URL))).toEqual([500, "INTERNAL_ERROR"]);
  });

  it("answers an operation still running at the slow bound as a busy service", async () => {
    vi.useFakeTimers();
    const never: DemoHandler = () => new Promise<Response>(() => undefined);
    const answer = createDemoFetch(never, { slowAfterMs: 15000 })(URL);
    await vi.advanceTimersByTimeAsync(15000);
    expect(await codeOf(await answer)).toEqual([503, "SERVICE_UNAVAILABLE"]);
  });

  it("fails as the network does while the web view is offline, or when the caller gave up", async () => {
    const offline = createDemoFetch(async () => toResponse(json(200, {})), {
      isOnline: () => false,
    });
    await expect(offline(URL)).rejects.toThrow("Failed to fetch");
    const controller = new AbortController();
    const aborted = createDemoFetch(async (request) => {
      controller.abort();
      throw request.signal.reason;
    })(URL, { signal: controller.signal });
    await expect(aborted).rejects.toBeDefined();
  });
});
