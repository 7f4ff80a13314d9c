const STATE_ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

export const STATE_LENGTH = 32;

export interface RandomSource {
  bytes(count: number): Uint8Array;
}

export const cryptoRandom: RandomSource = {
  bytes: (count) => globalThis.crypto.getRandomValues(new Uint8Array(count)),
};

// 64 divides 256, so taking each byte modulo 64 keeps every character equally likely.
export function randomState(random: RandomSource): string {
  let state = "";
  for (const byte of random.bytes(STATE_LENGTH)) state += STATE_ALPHABET[byte % 64];
  return state;
}
