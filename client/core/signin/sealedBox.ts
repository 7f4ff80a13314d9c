import { fail, ok } from "../result";
import type { Result } from "../result";
import { decodeBase64Url, encodeBase64Url } from "./base64url";

/** The whole form of a sealed ticket: "v1" and three non-empty base64url runs. */
export const SEALED_TICKET_FORM = /^v1\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+$/;

/**
 * Shared with the web sign-in page, which derives the same key when it seals the ticket. The
 * build defines it; tools that load this module without the build (the demo server, benchmarks)
 * get the default label.
 */
export const SIGNIN_INFO_LABEL: string =
  typeof __VERIDEX_SIGNIN_INFO_LABEL__ === "string"
    ? __VERIDEX_SIGNIN_INFO_LABEL__
    : "veridex-desktop-signin-v1";

export const MALFORMED_TICKET = "MALFORMED_TICKET";
export const TICKET_UNREADABLE = "TICKET_UNREADABLE";

export interface SealedBox {
  /** The raw P-256 public key, base64url without padding. */
  readonly publicKey: string;
  /** The ticket text, or a failure that never says which check refused it. */
  open(sealed: string): Promise<Result<string>>;
}

export interface SealedBoxFactory {
  create(): Promise<SealedBox>;
}

const CURVE = { name: "ECDH", namedCurve: "P-256" } as const;

export async function deriveTicketKey(
  subtle: SubtleCrypto,
  privateKey: CryptoKey,
  peerPublicKey: CryptoKey,
  infoLabel: string,
  usage: KeyUsage,
): Promise<CryptoKey> {
  const shared = await subtle.deriveBits({ name: "ECDH", public: peerPublicKey }, privateKey, 256);
  const hkdfKey = await subtle.importKey("raw", shared, "HKDF", false, ["deriveKey"]);
  return subtle.deriveKey(
    {
      name: "HKDF",
      hash: "SHA-256",
      salt: new Uint8Array(0),
      info: new TextEncoder().encode(infoLabel),
    },
    hkdfKey,
    { name: "AES-GCM", length: 256 },
    false,
    [usage],
  );
}

async function openWith(
  subtle: SubtleCrypto,
  privateKey: CryptoKey,
  infoLabel: string,
  sealed: string,
): Promise<Result<string>> {
  const [version, sender, iv, cipher, ...rest] = sealed.split(".");
  if (version !== "v1" || !sender || !iv || !cipher || rest.length > 0) {
    return fail(MALFORMED_TICKET, null);
  }
  const senderBytes = decodeBase64Url(sender);
  const ivBytes = decodeBase64Url(iv);
  const cipherBytes = decodeBase64Url(cipher);
  if (!senderBytes || !ivBytes || !cipherBytes || ivBytes.length === 0) {
    return fail(MALFORMED_TICKET, null);
  }
  try {
    const senderKey = await subtle.importKey("raw", senderBytes, CURVE, false, []);
    const key = await deriveTicketKey(subtle, privateKey, senderKey, infoLabel, "decrypt");
    const plain = await subtle.decrypt({ name: "AES-GCM", iv: ivBytes }, key, cipherBytes);
    return ok(new TextDecoder("utf-8", { fatal: true }).decode(plain));
  } catch {
    return fail(TICKET_UNREADABLE, null);
  }
}

// A fresh key pair per sign-in; the private key is not extractable, so the ticket can be opened
// only by this page and only while this box lives.
export function createSealedBoxFactory(
  subtle: SubtleCrypto = globalThis.crypto.subtle,
  infoLabel: string = SIGNIN_INFO_LABEL,
): SealedBoxFactory {
  return {
    async create() {
      const pair = await subtle.generateKey(CURVE, false, ["deriveBits"]);
      const raw = new Uint8Array(await subtle.exportKey("raw", pair.publicKey));
      return {
        publicKey: encodeBase64Url(raw),
        open: (sealed) => openWith(subtle, pair.privateKey, infoLabel, sealed),
      };
    },
  };
}
