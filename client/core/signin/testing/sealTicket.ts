import { decodeBase64Url, encodeBase64Url } from "../base64url";
import { deriveTicketKey, SIGNIN_INFO_LABEL } from "../sealedBox";

// What the web sign-in page does: seal a ticket to the key it was given, from a one-off key pair.
export async function sealTicket(
  recipientKey: string,
  ticket: string,
  options: { subtle?: SubtleCrypto; infoLabel?: string } = {},
): Promise<string> {
  const subtle = options.subtle ?? globalThis.crypto.subtle;
  const curve = { name: "ECDH", namedCurve: "P-256" };
  const recipientBytes = decodeBase64Url(recipientKey);
  if (!recipientBytes) throw new Error("recipient key is not base64url");
  const recipient = await subtle.importKey("raw", recipientBytes, curve, false, []);
  const sender = await subtle.generateKey(curve, true, ["deriveBits"]);
  const key = await deriveTicketKey(
    subtle,
    sender.privateKey,
    recipient,
    options.infoLabel ?? SIGNIN_INFO_LABEL,
    "encrypt",
  );
  const iv = globalThis.crypto.getRandomValues(new Uint8Array(12));
  const cipher = await subtle.encrypt(
    { name: "AES-GCM", iv },
    key,
    new TextEncoder().encode(ticket),
  );
  const senderRaw = new Uint8Array(await subtle.exportKey("raw", sender.publicKey));
  return [
    "v1",
    encodeBase64Url(senderRaw),
    encodeBase64Url(iv),
    encodeBase64Url(new Uint8Array(cipher)),
  ].join(".");
}
