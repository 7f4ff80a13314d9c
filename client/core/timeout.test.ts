import { afterEach, describe, expect, it, vi } from "vitest";
import { deferred } from "./ui/testing/deferred";
import { withTimeout } from "./timeout";

afterEach(() => {
  vi.useRealTimers();
});

describe("a task within a time limit", () => {
  it("fails with the message once the limit passes, after running onTimeout", async () => {
    vi.useFakeTimers();
    const onTimeout = vi.fn();
    const hung = withTimeout(() => new Promise(() => undefined), 500, "no answer", { onTimeout });
    const caught = hung.catch((error: Error) => error.message);
    await vi.advanceTimersByTimeAsync(499);
    expect(onTimeout).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(await caught).toBe("no answer");
    expect(onTimeout).toHaveBeenCalledTimes(1);
  });

  it("answers in time and leaves no timer behind", async () => {
    vi.useFakeTimers();
    const task = deferred<string>();
    const answer = withTimeout(() => task.promise, 500, "no answer");
    task.resolve("value");
    await expect(answer).resolves.toBe("value");
    expect(vi.getTimerCount()).toBe(0);
  });

  it("passes a rejection as it came, or as an Error when asked", async () => {
    const refused = () => Promise.reject("vault: locked" as unknown as Error);
    await expect(withTimeout(refused, 500, "no answer")).rejects.toBe("vault: locked");
    const wrapped = withTimeout(refused, 500, "no answer", { asError: true });
    await expect(wrapped).rejects.toBeInstanceOf(Error);
    await expect(wrapped).rejects.toThrow("vault: locked");
  });

  it("fails a task that throws at once instead of throwing", async () => {
    const throwing = () => {
      throw new Error("boom");
    };
    await expect(withTimeout(throwing, 500, "no answer")).rejects.toThrow("boom");
  });
});
