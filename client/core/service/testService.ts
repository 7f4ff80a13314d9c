import type { ServiceConfig } from "./config";

export interface SentRequest {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: string | null;
  signal: AbortSignal | null;
}

// A service configuration over a scripted fetch that records what it was asked to send.
export function fakeService(
  respond: (request: SentRequest) => Response | Promise<Response> = () => jsonResponse(200, {}),
  overrides: Partial<ServiceConfig> = {},
) {
  const sent: SentRequest[] = [];
  const fetch = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const headers: Record<string, string> = {};
    new Headers(init?.headers).forEach((value, name) => {
      headers[name] = value;
    });
    const request: SentRequest = {
      url: String(input),
      method: init?.method ?? "GET",
      headers,
      body: typeof init?.body === "string" ? init.body : null,
      signal: init?.signal ?? null,
    };
    sent.push(request);
    return respond(request);
  });
  const config: ServiceConfig = {
    baseUrl: "https://svc.test/",
    tokens: { getToken: async () => "jwt" },
    app: { platform: "macos", version: "1.0.0" },
    fetch,
    onUpdateRequired: vi.fn(),
    onUnauthenticated: vi.fn(),
    ...overrides,
  };
  return { config, sent, fetch };
}

export function jsonResponse(status: number, body: unknown, contentType = "application/json") {
  return new Response(status === 204 ? null : JSON.stringify(body), {
    status,
    headers: { "content-type": contentType },
  });
}
