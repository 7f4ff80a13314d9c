/** The start-up failure codes for a keyring that cannot give the store its key. */
export type KeyringFailureCode = "KEYCHAIN_LOCKED" | "KEYCHAIN_UNAVAILABLE";

/**
 * Names the cause of a store call that failed on the keyring, from the host's error text
 * ("keychain: locked: …", "keychain: unavailable: …"), so the start-up screen can tell whoever
 * looks after the computer what to fix; the text may come wrapped in an Error. Null for any other
 * failure.
 */
export function keyringFailureCode(reason: unknown): KeyringFailureCode | null {
  const text = reason instanceof Error ? reason.message : reason;
  if (typeof text !== "string") return null;
  if (text.startsWith("keychain: locked")) return "KEYCHAIN_LOCKED";
  if (text.startsWith("keychain: unavailable")) return "KEYCHAIN_UNAVAILABLE";
  return null;
}
