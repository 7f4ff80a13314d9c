import { createShell } from "./shell";
import type { HostConfig } from "./types";

const config: HostConfig = {
  apiBaseUrl: "https://svc.test",
  publishableKey: "pk",
  clerkFrontendApi: "https://clerk.svc.test",
  version: "1.0.0",
  platform: "macos",
};

describe("shell wrapper", () => {
  it("sends app_config once and shares the pending answer", async () => {
    const binding = {
      config: vi.fn(() => Promise.resolve(config)),
      openWeb: vi.fn(() => Promise.resolve()),
    };
    const shell = createShell(binding);
    const first = shell.config();
    const second = shell.config();
    expect(second).toBe(first);
    await expect(first).resolves.toEqual(config);
    await expect(shell.config()).resolves.toEqual(config);
    expect(binding.config).toHaveBeenCalledTimes(1);
  });

  it("keeps a rejected first answer rejected without asking again", async () => {
    const binding = {
      config: vi.fn().mockRejectedValueOnce("bridge: refused").mockResolvedValue(config),
      openWeb: vi.fn(() => Promise.resolve()),
    };
    const shell = createShell(binding);
    await expect(shell.config()).rejects.toBe("bridge: refused");
    await expect(shell.config()).rejects.toBe("bridge: refused");
    expect(binding.config).toHaveBeenCalledTimes(1);
  });

  it("sends open_web on every call", async () => {
    const binding = { config: vi.fn(), openWeb: vi.fn(() => Promise.resolve()) };
    const shell = createShell(binding);
    await shell.openWeb("/account");
    await shell.openWeb("/account");
    expect(binding.openWeb).toHaveBeenCalledTimes(2);
  });
});
