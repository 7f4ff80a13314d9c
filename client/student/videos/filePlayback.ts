// When a time-limited file address may be played, and when the item is read again for a new one.
// Lab clocks are often wrong, so the local clock alone never causes more than one automatic
// re-read per view, and an address it calls expired straight after reading is still tried once.

export const EXPIRY_MARGIN_MS = 5000;

export interface FileAddress {
  url: string;
  expiresAt: string;
}

export interface ExpiryMemory {
  automaticRereadDone: boolean;
  rereadFor: Set<string>;
  failedNearExpiry: Set<string>;
  triedDespiteClock: Set<string>;
}

export function newExpiryMemory(): ExpiryMemory {
  return {
    automaticRereadDone: false,
    rereadFor: new Set(),
    failedNearExpiry: new Set(),
    triedDespiteClock: new Set(),
  };
}

export type FileDecision = "play" | "reread" | "expired";

function nearExpiry(address: FileAddress, now: number): boolean {
  const expires = Date.parse(address.expiresAt);
  return !Number.isFinite(expires) || now >= expires - EXPIRY_MARGIN_MS;
}

// Takes the one automatic re-read of the view, at most once for an address.
function rereadOrExpired(address: FileAddress, memory: ExpiryMemory): FileDecision {
  if (memory.automaticRereadDone || memory.rereadFor.has(address.url)) return "expired";
  memory.automaticRereadDone = true;
  memory.rereadFor.add(address.url);
  return "reread";
}

/** What to do with an address just read. */
export function decideAddress(
  address: FileAddress,
  now: number,
  memory: ExpiryMemory,
): FileDecision {
  if (memory.failedNearExpiry.has(address.url)) return rereadOrExpired(address, memory);
  if (!nearExpiry(address, now)) return "play";
  const decision = rereadOrExpired(address, memory);
  if (decision === "reread") return decision;
  if (memory.triedDespiteClock.has(address.url)) return "expired";
  memory.triedDespiteClock.add(address.url);
  return "play";
}

/** What a playback error means: an expired address, or a failure to show as it is. */
export function decideFailure(
  address: FileAddress,
  now: number,
  memory: ExpiryMemory,
): FileDecision | "failed" {
  if (!nearExpiry(address, now)) return "failed";
  memory.failedNearExpiry.add(address.url);
  return rereadOrExpired(address, memory);
}
