import type { NetRequest, NetResponse } from "../host/types";

export type FetchFunction = (input: RequestInfo | URL, init?: RequestInit) => Promise<Response>;

// Statuses whose responses carry no body by definition.
const NULL_BODY_STATUSES = new Set([101, 204, 205, 304]);

function failedToFetch(): TypeError {
  return new TypeError("Failed to fetch");
}

// A standard fetch over the host's relay. Every relay failure reads as the network error a
// browser fetch reports, so callers treat it as being offline. The abort signal stays on this
// side: the host finishes (or times out) a request the client gave up on.
export function createRelayFetch(
  netFetch: (request: NetRequest) => Promise<NetResponse>,
): FetchFunction {
  return async (input, init) => {
    const request = new Request(input, init);
    const headers: Record<string, string> = {};
    request.headers.forEach((value, name) => {
      headers[name] = value;
    });
    let body: string | null = null;
    if (request.method !== "GET" && request.method !== "HEAD") {
      const text = await request.text();
      body = text === "" ? null : text;
    }

    let answer: NetResponse;
    try {
      answer = await netFetch({ url: request.url, method: request.method, headers, body });
    } catch {
      throw failedToFetch();
    }

    // An answer the response type cannot carry (a status outside 200-599 such as 101, or a
    // header the host should not have passed) is a failed fetch, not some other error.
    try {
      const status = answer.status;
      return new Response(NULL_BODY_STATUSES.has(status) ? null : answer.body, {
        status,
        headers: answer.headers,
      });
    } catch {
      throw failedToFetch();
    }
  };
}
