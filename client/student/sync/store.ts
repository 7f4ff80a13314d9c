import { STORE_NO_ANSWER } from "../../core/store/clientStore";

// The part of the client store the answer engine uses. Implementations may reject or never settle.
export interface AnswerStore {
  get(key: string): Promise<string | null>;
  set(key: string, value: string): Promise<unknown>;
  remove(key: string): Promise<unknown>;
  // Lets leftovers of earlier writes be found; a store without it keeps them until sign-out.
  keys?(): Promise<string[]>;
  // How long one value may be, in UTF-16 code units, when the store takes less than the host.
  readonly valueUnits?: number;
}

// `unknown`: the call did not answer in time. The host runs store calls in order, so it may
// still land: a write that timed out is neither done nor failed.
export type StoreOutcome<T> = { ok: true; value: T } | { ok: false; unknown?: boolean };

export const storeTimeoutMs = 2000;

// A store call that hangs must not hang the test: past the bound it stops being waited for.
export function bounded<T>(
  call: () => Promise<T>,
  timeoutMs: number = storeTimeoutMs,
): Promise<StoreOutcome<T>> {
  return new Promise((resolve) => {
    let done = false;
    const timer = setTimeout(() => {
      done = true;
      resolve({ ok: false, unknown: true });
    }, timeoutMs);
    const settle = (outcome: StoreOutcome<T>) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      resolve(outcome);
    };
    try {
      call().then(
        (value) => settle({ ok: true, value }),
        (reason: unknown) =>
          settle(
            reason instanceof Error && reason.message === STORE_NO_ANSWER
              ? { ok: false, unknown: true }
              : { ok: false },
          ),
      );
    } catch {
      settle({ ok: false });
    }
  });
}

const keyPattern = /^[A-Za-z0-9._-]+$/;
const maxKeyBytes = 160;
const hexMark = "_x";
const hashMark = "_h";

function utf8Hex(text: string): string {
  return Array.from(new TextEncoder().encode(text), (b) => b.toString(16).padStart(2, "0")).join(
    "",
  );
}

// Two independent 64-bit FNV-1a runs; a collision only costs a copy that is then ignored,
// because every record names its own attempt.
function hash128(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let out = "";
  for (const seed of [0xcbf29ce484222325n, 0x84222325cbf29ce4n]) {
    let h = seed;
    for (const b of bytes) h = BigInt.asUintN(64, (h ^ BigInt(b)) * 0x100000001b3n);
    out += h.toString(16).padStart(16, "0");
  }
  return out;
}

// A store key for prefix + id. Ids that cannot form a valid key (or that could be mistaken for
// an encoded one) are written as hex, or as a hash when the hex would be too long.
export function recordKey(prefix: string, id: string): string {
  const plain = prefix + id;
  if (
    id !== "" &&
    keyPattern.test(id) &&
    !id.startsWith(hexMark) &&
    !id.startsWith(hashMark) &&
    plain.length <= maxKeyBytes
  ) {
    return plain;
  }
  const hex = prefix + hexMark + utf8Hex(id);
  return hex.length <= maxKeyBytes ? hex : prefix + hashMark + hash128(id);
}

export function isValidStoreKey(key: string): boolean {
  return (
    key.length >= 3 && key.length <= maxKeyBytes && key.startsWith("vx.") && keyPattern.test(key)
  );
}
