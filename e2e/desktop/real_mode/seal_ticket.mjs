// What the hosted sign-in page does with a ticket: seal it to the desktop client's public key
// from a one-off P-256 key pair (ECDH, HKDF-SHA-256 with an empty salt, AES-256-GCM).
// Written apart from the client's own code, so the test checks the client against the contract.
// Usage: node seal_ticket.mjs INFO_LABEL < {"key": "...", "ticket": "..."}; prints the sealed value.
import { readFileSync } from "node:fs";

const { subtle } = globalThis.crypto;
const curve = { name: "ECDH", namedCurve: "P-256" };
const b64url = (bytes) => Buffer.from(bytes).toString("base64url");

async function seal(recipientKey, ticket, infoLabel) {
  if (!/^[A-Za-z0-9_-]+$/.test(recipientKey)) throw new Error("the key is not base64url");
  const recipient = await subtle.importKey("raw", Buffer.from(recipientKey, "base64url"), curve, false, []);
  const sender = await subtle.generateKey(curve, true, ["deriveBits"]);
  const shared = await subtle.deriveBits({ name: "ECDH", public: recipient }, sender.privateKey, 256);
  const hkdf = await subtle.importKey("raw", shared, "HKDF", false, ["deriveKey"]);
  const key = await subtle.deriveKey(
    { name: "HKDF", hash: "SHA-256", salt: new Uint8Array(0), info: new TextEncoder().encode(infoLabel) },
    hkdf,
    { name: "AES-GCM", length: 256 },
    false,
    ["encrypt"],
  );
  const iv = globalThis.crypto.getRandomValues(new Uint8Array(12));
  const cipher = await subtle.encrypt({ name: "AES-GCM", iv }, key, new TextEncoder().encode(ticket));
  const senderRaw = await subtle.exportKey("raw", sender.publicKey);
  return ["v1", b64url(senderRaw), b64url(iv), b64url(cipher)].join(".");
}

// The ticket arrives on standard input, never on the command line where other users could see it.
const input = JSON.parse(readFileSync(0, "utf8"));
process.stdout.write((await seal(input.key, input.ticket, process.argv[2])) + "\n");
