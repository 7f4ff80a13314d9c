import type { FetchFunction } from "../net/relayFetch";

export interface ProviderAnswer {
  status: number;
  /** The client token the provider hands back in the `authorization` header, if any. */
  authorization: string | null;
  /** The parsed JSON body, or null when it was not JSON. */
  body: unknown;
}

export interface ProviderCall {
  authorization?: string;
  form?: Record<string, string>;
}

// Every call is a POST on the Frontend API through the relay; null means no answer arrived.
// Tokens and tickets travel in headers and bodies only and are never logged.
export function createFrontendApi(baseUrl: string, fetch: FetchFunction) {
  const base = baseUrl.replace(/\/$/, "");
  return async function post(
    path: string,
    call: ProviderCall = {},
  ): Promise<ProviderAnswer | null> {
    const url = `${base}${path}${path.includes("?") ? "&" : "?"}_is_native=1`;
    const headers: Record<string, string> = { accept: "application/json" };
    if (call.authorization !== undefined) headers.authorization = call.authorization;
    let body: string | undefined;
    if (call.form) {
      headers["content-type"] = "application/x-www-form-urlencoded";
      body = new URLSearchParams(call.form).toString();
    }
    try {
      const response = await fetch(url, { method: "POST", headers, body });
      const text = await response.text();
      let parsed: unknown = null;
      try {
        parsed = text === "" ? null : JSON.parse(text);
      } catch {
        parsed = null;
      }
      return {
        status: response.status,
        authorization: response.headers.get("authorization"),
        body: parsed,
      };
    } catch {
      return null;
    }
  };
}

export type FrontendApiPost = ReturnType<typeof createFrontendApi>;

export function member(value: unknown, name: string): unknown {
  return typeof value === "object" && value !== null
    ? (value as Record<string, unknown>)[name]
    : undefined;
}

export function isSuccess(status: number): boolean {
  return status >= 200 && status <= 299;
}
