import { webcrypto } from "node:crypto";
import { describe, expect, it } from "vitest";
import { decodeBase64Url, encodeBase64Url } from "./base64url";
import { createSealedBoxFactory, SIGNIN_INFO_LABEL } from "./sealedBox";
import { sealTicket } from "./testing/sealTicket";

const subtle = webcrypto.subtle as SubtleCrypto;
const boxes = createSealedBoxFactory(subtle);

describe("base64url", () => {
  it.each([0, 1, 2, 3, 31, 32, 33, 65])("round-trips %i bytes without padding", (length) => {
    const bytes = Uint8Array.from({ length }, (_, i) => (i * 37 + 250) & 0xff);
    const text = encodeBase64Url(bytes);
    expect(text).not.toMatch(/[=+/]/);
    expect(decodeBase64Url(text)).toEqual(bytes);
  });

  it.each(["a", "ab+c", "ab/c", "abc=", "ab c"])("refuses %j", (text) => {
    expect(decodeBase64Url(text)).toBeNull();
  });
});

describe("sealed box", () => {
  it("publishes the raw uncompressed P-256 point", async () => {
    const box = await boxes.create();
    const raw = decodeBase64Url(box.publicKey);
    expect(raw).toHaveLength(65);
    expect(raw?.[0]).toBe(4);
  });

  it("opens a ticket sealed to its key by the sign-in page's construction", async () => {
    const box = await boxes.create();
    const sealed = await sealTicket(box.publicKey, "ticket-ü-123", { subtle });
    expect(sealed).toMatch(/^v1(\.[A-Za-z0-9_-]+){3}$/);
    expect(await box.open(sealed)).toEqual({ ok: true, value: "ticket-ü-123" });
  });

  it("cannot open a ticket sealed to another key", async () => {
    const mine = await boxes.create();
    const other = await boxes.create();
    const sealed = await sealTicket(other.publicKey, "ticket", { subtle });
    expect((await mine.open(sealed)).ok).toBe(false);
  });

  it("cannot open a ticket sealed under a different info label", async () => {
    const box = await boxes.create();
    const sealed = await sealTicket(box.publicKey, "ticket", {
      subtle,
      infoLabel: `${SIGNIN_INFO_LABEL}-other`,
    });
    expect((await box.open(sealed)).ok).toBe(false);
  });

  it("fails without throwing on tampered and malformed tickets", async () => {
    const box = await boxes.create();
    const sealed = await sealTicket(box.publicKey, "ticket", { subtle });
    const [version, sender, iv, cipher] = sealed.split(".") as [string, string, string, string];
    const flipped = cipher.startsWith("A") ? `B${cipher.slice(1)}` : `A${cipher.slice(1)}`;
    const cases = [
      [version, sender, iv, flipped].join("."),
      ["v2", sender, iv, cipher].join("."),
      [version, sender, iv].join("."),
      [version, sender, iv, cipher, cipher].join("."),
      [version, "AAAA", iv, cipher].join("."),
      [version, sender, "", cipher].join("."),
      "",
    ];
    for (const text of cases) expect((await box.open(text)).ok).toBe(false);
  });
});
