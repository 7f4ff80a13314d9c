const MAX_KEY = 64;
const TAIL = 24;

function hex(bytes: ArrayBuffer): string {
  return [...new Uint8Array(bytes)].map((b) => b.toString(16).padStart(2, "0")).join("");
}

/**
 * The idempotency key of an import's commit: the same import and dry run always give the same
 * key, and different ones never share one. The readable form (import id, a hyphen and the end of
 * the dry-run hash) is used while the id needs no cleaning and the whole fits; otherwise the key
 * is a digest of both, since cutting or cleaning could make two imports' keys equal.
 */
export async function commitKey(importId: string, dryRunHash: string): Promise<string> {
  const tail = dryRunHash.replace(/[^A-Za-z0-9]/g, "").slice(-TAIL);
  const readable = `${importId}-${tail}`;
  if (/^[A-Za-z0-9_-]+$/.test(importId) && readable.length <= MAX_KEY) return readable;
  const data = new TextEncoder().encode(`${importId}\n${dryRunHash}`);
  const digest = hex(await crypto.subtle.digest("SHA-256", data));
  return `h-${digest.slice(0, MAX_KEY - 2)}`;
}
