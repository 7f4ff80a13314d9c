import { IDENTITY_RECORD_KEY, parseIdentityRecord } from "../identity/record";
import type { KeyValueStore } from "../store";

/**
 * The identity provider's session this device is signed in with, as kept in the store; null when
 * none is kept (signed out, or an identity that keeps nothing there, as the demo's). A new
 * sign-in, by anyone, makes a new one, so records tied to it never open for someone else.
 */
export async function signedInSession(store: Pick<KeyValueStore, "get">): Promise<string | null> {
  try {
    return parseIdentityRecord(await store.get(IDENTITY_RECORD_KEY))?.sessionId ?? null;
  } catch {
    return null;
  }
}
