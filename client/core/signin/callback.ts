import { SEALED_TICKET_FORM } from "./sealedBox";

export type CallbackParse =
  | { kind: "ignored" }
  | { kind: "malformed" }
  | { kind: "state_mismatch" }
  | { kind: "ok"; sealed: string };

const CALLBACK_PREFIX = "veridex://auth/callback";

function single(params: URLSearchParams, name: string): string | null {
  const values = params.getAll(name);
  return values.length === 1 ? (values[0] ?? null) : null;
}

// Scheme, host and path must match exactly: "veridex://auth/callbackX" or a user name or port
// in front of the host is some other link, not the sign-in callback.
function isCallbackUrl(url: URL): boolean {
  return (
    url.protocol === "veridex:" &&
    url.host === "auth" &&
    url.username === "" &&
    url.password === "" &&
    url.pathname === "/callback"
  );
}

/** Reads a deep link as the sign-in callback, checked against the state of the pending sign-in. */
export function parseCallback(text: string, expectedState: string | null): CallbackParse {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return text.startsWith(CALLBACK_PREFIX) ? { kind: "malformed" } : { kind: "ignored" };
  }
  if (!isCallbackUrl(url)) return { kind: "ignored" };

  // A repeated parameter is not something the sign-in page writes; refuse rather than guess.
  const sealed = single(url.searchParams, "sealed");
  const state = single(url.searchParams, "state");
  if (sealed === null || state === null || !SEALED_TICKET_FORM.test(sealed)) {
    return { kind: "malformed" };
  }
  if (expectedState === null || state !== expectedState) return { kind: "state_mismatch" };
  return { kind: "ok", sealed };
}
