import { fail, ok } from "../result";
import type { Result } from "../result";
import type { Locale } from "./locale";
import { createLocaleController } from "./localeController";
import type { LocaleController } from "./localeController";

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const flush = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function setup() {
  const published: Locale[] = [];
  const deviceRead = deferred<string | null>();
  const stored: string[] = [];
  const accountCalls: { locale: Locale; answer: Deferred<Result<unknown>> }[] = [];
  const controller: LocaleController = createLocaleController({
    store: {
      get: () => deviceRead.promise,
      set: async (_key, value) => {
        stored.push(value);
      },
    },
    saveAccountLocale: (locale) => {
      const answer = deferred<Result<unknown>>();
      accountCalls.push({ locale, answer });
      return answer.promise;
    },
    publish: (locale) => published.push(locale),
  });
  const current = () => published[published.length - 1];
  return { controller, published, current, deviceRead, stored, accountCalls };
}

const account = (appUserId: string, preferredLocale: string | null = null) => ({
  appUserId,
  preferredLocale,
});

describe("locale controller: device choice", () => {
  it.each([
    ["mr", "mr"],
    ["en", "en"],
    ["fr", "en"],
    [null, "en"],
  ])("a stored %j shows %s", async (stored, shown) => {
    const s = setup();
    s.controller.activate();
    const hydrated = s.controller.hydrateDevice();
    s.deviceRead.resolve(stored);
    await hydrated;
    expect(s.current()).toBe(shown);
  });

  it("ignores a failed read", async () => {
    const s = setup();
    s.controller.activate();
    const hydrated = s.controller.hydrateDevice();
    s.deviceRead.reject(new Error("vault: unreadable"));
    await hydrated;
    expect(s.published).toEqual(["en"]);
  });

  it("gives up on a read slower than two seconds", async () => {
    vi.useFakeTimers();
    try {
      const s = setup();
      s.controller.activate();
      const hydrated = s.controller.hydrateDevice();
      await vi.advanceTimersByTimeAsync(2001);
      await hydrated;
      s.deviceRead.resolve("mr");
      await vi.advanceTimersByTimeAsync(1);
      expect(s.published).toEqual(["en"]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("drops a device read that returns after the account's preference", async () => {
    const s = setup();
    s.controller.activate();
    const hydrated = s.controller.hydrateDevice();
    s.controller.acceptAccount(account("u1", "en"), s.controller.captureAccountRead());
    s.deviceRead.resolve("mr");
    await hydrated;
    expect(s.current()).toBe("en");
  });
});

describe("locale controller: account and school", () => {
  it("shows the account's Marathi over the device's English", async () => {
    const s = setup();
    s.controller.activate();
    const hydrated = s.controller.hydrateDevice();
    s.deviceRead.resolve("en");
    await hydrated;
    s.controller.acceptAccount(account("u1", "mr"), s.controller.captureAccountRead());
    expect(s.current()).toBe("mr");
  });

  it("keeps the device choice for a first account without preference", async () => {
    const s = setup();
    s.controller.activate();
    const hydrated = s.controller.hydrateDevice();
    s.deviceRead.resolve("mr");
    await hydrated;
    s.controller.acceptAccount(account("u1"), s.controller.captureAccountRead());
    expect(s.current()).toBe("mr");
  });

  it("applies the school default when the account has no preference", () => {
    const s = setup();
    s.controller.activate();
    s.controller.acceptAccount(account("u1"), s.controller.captureAccountRead());
    s.controller.acceptSchoolLocale("u1", "mr", s.controller.captureAccountRead());
    expect(s.current()).toBe("mr");
  });

  it.each([null, "", "hi", "MR", undefined])("never publishes a school default of %j", (value) => {
    const s = setup();
    s.controller.activate();
    s.controller.acceptAccount(account("u1"), s.controller.captureAccountRead());
    s.controller.acceptSchoolLocale("u1", value, s.controller.captureAccountRead());
    expect(s.published).toEqual(["en"]);
  });

  it("keeps English chosen before the school read returned", () => {
    const s = setup();
    s.controller.activate();
    s.controller.acceptAccount(account("u1"), s.controller.captureAccountRead());
    const beforeSchoolRead = s.controller.captureAccountRead();
    void s.controller.choose("en");
    s.controller.acceptSchoolLocale("u1", "mr", beforeSchoolRead);
    expect(s.current()).toBe("en");
  });

  it("drops a school read for an account that has since changed", () => {
    const s = setup();
    s.controller.activate();
    s.controller.acceptAccount(account("u1"), s.controller.captureAccountRead());
    const schoolRead = s.controller.captureAccountRead();
    s.controller.acceptAccount(account("u2"), s.controller.captureAccountRead());
    s.controller.acceptSchoolLocale("u1", "mr", schoolRead);
    expect(s.current()).toBe("en");
  });

  it("ignores a read of the same account that started before a choice", () => {
    const s = setup();
    s.controller.activate();
    s.controller.acceptAccount(account("u1", "en"), s.controller.captureAccountRead());
    const staleRead = s.controller.captureAccountRead();
    void s.controller.choose("mr");
    s.controller.acceptAccount(account("u1", "en"), staleRead);
    expect(s.current()).toBe("mr");
  });

  it("resets to English when a different account without preference arrives", () => {
    const s = setup();
    s.controller.activate();
    s.controller.acceptAccount(account("u1", "mr"), s.controller.captureAccountRead());
    s.controller.acceptAccount(account("u2"), s.controller.captureAccountRead());
    expect(s.current()).toBe("en");
  });
});

describe("locale controller: explicit choice", () => {
  it("writes the device and the account and returns the account write's result", async () => {
    const s = setup();
    s.controller.activate();
    s.controller.acceptAccount(account("u1"), s.controller.captureAccountRead());
    const outcome = s.controller.choose("mr");
    expect(s.current()).toBe("mr");
    await flush();
    expect(s.stored).toEqual(["mr"]);
    expect(s.accountCalls.map((call) => call.locale)).toEqual(["mr"]);
    s.accountCalls[0]?.answer.resolve(ok(null));
    expect(await outcome).toEqual(ok(null));
    expect(s.controller.captureAccountRead().pending).toBe(false);
  });

  it("returns null without an account, after storing the choice on the device", async () => {
    const s = setup();
    s.controller.activate();
    expect(await s.controller.choose("mr")).toBeNull();
    await flush();
    expect(s.stored).toEqual(["mr"]);
    expect(s.accountCalls).toEqual([]);
  });

  it("runs only the second of two quick choices", async () => {
    const s = setup();
    s.controller.activate();
    s.controller.acceptAccount(account("u1"), s.controller.captureAccountRead());
    const first = s.controller.choose("mr");
    const second = s.controller.choose("en");
    await flush();
    expect(s.stored).toEqual(["en"]);
    expect(s.accountCalls.map((call) => call.locale)).toEqual(["en"]);
    s.accountCalls[0]?.answer.resolve(ok(null));
    expect(await first).toBeNull();
    expect(await second).toEqual(ok(null));
  });

  it("lets a started account call finish without clearing the newer choice's pending mark", async () => {
    const s = setup();
    s.controller.activate();
    s.controller.acceptAccount(account("u1"), s.controller.captureAccountRead());
    const first = s.controller.choose("mr");
    await flush();
    expect(s.accountCalls).toHaveLength(1);
    const second = s.controller.choose("en");
    s.accountCalls[0]?.answer.resolve(ok(null));
    expect(await first).toBeNull();
    expect(s.controller.captureAccountRead().pending).toBe(true);
    await flush();
    expect(s.accountCalls.map((call) => call.locale)).toEqual(["mr", "en"]);
    s.accountCalls[1]?.answer.resolve(ok(null));
    expect(await second).toEqual(ok(null));
    expect(s.controller.captureAccountRead().pending).toBe(false);
    expect(s.stored).toEqual(["mr", "en"]);
  });

  it("keeps a choice whose account write failed, against later reads of the same account", async () => {
    const s = setup();
    s.controller.activate();
    s.controller.acceptAccount(account("u1", "en"), s.controller.captureAccountRead());
    const outcome = s.controller.choose("mr");
    await flush();
    s.accountCalls[0]?.answer.resolve(fail(null, null));
    expect(await outcome).toEqual(fail(null, null));
    s.controller.acceptAccount(account("u1", "en"), s.controller.captureAccountRead());
    s.controller.acceptSchoolLocale("u1", "en", s.controller.captureAccountRead());
    expect(s.current()).toBe("mr");
  });

  it("is refused before activation and after sign-out begins", async () => {
    const s = setup();
    expect(await s.controller.choose("mr")).toBeNull();
    s.controller.activate();
    await s.controller.prepareCleanup();
    expect(await s.controller.choose("mr")).toBeNull();
    expect(s.published).toEqual(["en"]);
  });
});

describe("locale controller: sign-out", () => {
  it("waits for started writes, skips queued ones and ignores reads from before", async () => {
    const s = setup();
    s.controller.activate();
    s.controller.acceptAccount(account("u1"), s.controller.captureAccountRead());
    const outcome = s.controller.choose("mr");
    await flush();
    const beforeSignOut = s.controller.captureAccountRead();
    let cleaned = false;
    const cleanup = s.controller.prepareCleanup().then(() => {
      cleaned = true;
    });
    await flush();
    expect(cleaned).toBe(false);
    s.accountCalls[0]?.answer.resolve(ok(null));
    await cleanup;
    expect(await outcome).toBeNull();
    s.controller.acceptAccount(account("u1", "mr"), beforeSignOut);
    s.controller.reset("en");
    expect(s.current()).toBe("en");
  });

  it("shows English to the next account without preference, not the last account's Marathi", async () => {
    const s = setup();
    s.controller.activate();
    s.controller.acceptAccount(account("u1", "mr"), s.controller.captureAccountRead());
    await s.controller.prepareCleanup();
    s.controller.reset("en");
    s.controller.acceptAccount(account("u2"), s.controller.captureAccountRead());
    expect(s.current()).toBe("en");
  });
});
