import { afterEach, describe, expect, it, vi } from "vitest";
import { deferred } from "../ui/testing/deferred";
import { createSingleFlight, STARTUP_TIMEOUT, withinStartupBound } from "./bounds";

afterEach(() => {
  vi.useRealTimers();
});

describe("start-up bound", () => {
  it("fails with STARTUP_TIMEOUT when the limit passes first, and answers in time otherwise", async () => {
    vi.useFakeTimers();
    const slow = withinStartupBound(() => new Promise(() => undefined), 2000);
    const caught = slow.catch((error: Error) => error.message);
    await vi.advanceTimersByTimeAsync(2000);
    expect(await caught).toBe(STARTUP_TIMEOUT);

    const quick = withinStartupBound(async () => "value", 2000);
    await expect(quick).resolves.toBe("value");
    expect(vi.getTimerCount()).toBe(0);
  });

  it("a task that throws at once fails the bound instead of throwing", async () => {
    await expect(
      withinStartupBound(() => {
        throw new Error("boom");
      }),
    ).rejects.toThrow("boom");
  });
});

describe("single flight", () => {
  it("joins the running task and starts anew once it settled", async () => {
    const flight = createSingleFlight<number>();
    const first = deferred<number>();
    const task = vi.fn(() => first.promise);
    const a = flight.run(task);
    const b = flight.run(task);
    expect(task).toHaveBeenCalledTimes(1);
    expect(flight.pending).toBe(true);
    first.resolve(1);
    expect([await a, await b]).toEqual([1, 1]);
    expect(flight.pending).toBe(false);
    await flight.run(async () => 2);
    expect(task).toHaveBeenCalledTimes(1);
  });
});
