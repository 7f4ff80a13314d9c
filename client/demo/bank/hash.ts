// JSON with object keys in a fixed order, so equal content always hashes alike.
export function stableJson(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map(stableJson).join(",")}]`;
  if (typeof value === "object" && value !== null) {
    const record = value as Record<string, unknown>;
    const keys = Object.keys(record)
      .filter((k) => record[k] !== undefined)
      .sort();
    return `{${keys.map((k) => `${JSON.stringify(k)}:${stableJson(record[k])}`).join(",")}}`;
  }
  return JSON.stringify(value) ?? "null";
}

const encoder = new TextEncoder();

const hex4 = (limb: number) => limb.toString(16).padStart(4, "0");

// A 64-bit FNV-1a digest as 16 hex digits. The demo needs stable fingerprints (content hashes,
// dry-run hashes), not secrecy. The state is four 16-bit limbs in plain numbers: with BigInt
// (an allocation per step) or 32-bit halves the web view took seconds over a 5,000-row dry run.
export function digest(text: string): string {
  const bytes = encoder.encode(text);
  let a0 = 0x2325;
  let a1 = 0x8422;
  let a2 = 0x9ce4;
  let a3 = 0xcbf2;
  for (let i = 0; i < bytes.length; i += 1) {
    a0 ^= bytes[i]!;
    // Times the prime 2^40 + 0x1b3, modulo 2^64: every limb times 0x1b3, the two low limbs
    // also 40 bits up (limb 2 and 3, shifted 8), then the carries passed upwards.
    const t0 = a0 * 0x1b3;
    let t1 = a1 * 0x1b3;
    let t2 = a2 * 0x1b3 + (a0 << 8);
    let t3 = a3 * 0x1b3 + (a1 << 8);
    t1 += t0 >>> 16;
    t2 += t1 >>> 16;
    t3 += t2 >>> 16;
    a0 = t0 & 0xffff;
    a1 = t1 & 0xffff;
    a2 = t2 & 0xffff;
    a3 = t3 & 0xffff;
  }
  return hex4(a3) + hex4(a2) + hex4(a1) + hex4(a0);
}

export function contentHashOf(content: unknown): string {
  return `sha-demo-${digest(stableJson(content))}`;
}

/** A 32-bit FNV-1a digest of bytes, quick enough for a 10 MB upload. */
export function digestBytes(bytes: Uint8Array): string {
  let hash = 0x811c9dc5;
  for (let i = 0; i < bytes.length; i += 1) hash = Math.imul(hash ^ bytes[i]!, 0x01000193);
  return (hash >>> 0).toString(16).padStart(8, "0");
}
