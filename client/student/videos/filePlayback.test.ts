import { decideAddress, decideFailure, newExpiryMemory } from "./filePlayback";

const NOW = Date.parse("2026-07-01T05:00:00Z");
const at = (url: string, secondsLeft: number) => ({
  url,
  expiresAt: new Date(NOW + secondsLeft * 1000).toISOString(),
});

describe("file addresses and their expiry", () => {
  it("plays an address with time left", () => {
    expect(decideAddress(at("a", 600), NOW, newExpiryMemory())).toBe("play");
  });

  it.each([
    ["4 seconds from expiry", at("a", 4)],
    ["already expired", at("a", -60)],
    ["an unreadable expiry", { url: "a", expiresAt: "soon" }],
  ])("reads the item again once for an address %s", (_, address) => {
    const memory = newExpiryMemory();
    expect(decideAddress(address, NOW, memory)).toBe("reread");
    expect(decideAddress(at("b", 900), NOW, memory)).toBe("play");
  });

  it("tries once an address a wrong clock calls expired right after the re-read", () => {
    const memory = newExpiryMemory();
    expect(decideAddress(at("a", -3600), NOW, memory)).toBe("reread");
    expect(decideAddress(at("b", -3600), NOW, memory)).toBe("play");
    // The same address again (the student pressed Try again): shown as expired, not looped on.
    expect(decideAddress(at("b", -3600), NOW, memory)).toBe("expired");
    // A new address from Try again gets its own single try.
    expect(decideAddress(at("c", -3600), NOW, memory)).toBe("play");
  });

  it("makes at most one automatic re-read in a view", () => {
    const memory = newExpiryMemory();
    expect(decideAddress(at("a", 2), NOW, memory)).toBe("reread");
    expect(decideFailure(at("b", 3), NOW, memory)).toBe("expired");
    expect(decideAddress(at("b", 3), NOW, memory)).toBe("expired");
  });

  it("treats a failure close to expiry as expiry, and any other as a failure", () => {
    const memory = newExpiryMemory();
    expect(decideFailure(at("a", 600), NOW, memory)).toBe("failed");
    expect(decideFailure(at("a", 4), NOW, memory)).toBe("reread");
    // Once failed near its expiry the address is never played again, whatever the clock says.
    expect(decideAddress(at("a", 600), NOW, memory)).toBe("expired");
  });
});
