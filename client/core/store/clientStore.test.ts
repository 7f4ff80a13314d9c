import { createClientStore, STORE_NO_ANSWER } from "./clientStore";

// A host whose answers arrive only when the test releases them, recording the order of starts.
function slowHost() {
  const data = new Map<string, string>();
  const started: string[] = [];
  const pending: (() => void)[] = [];
  const later = <T>(label: string, answer: () => T): Promise<T> => {
    started.push(label);
    return new Promise<T>((resolve, reject) =>
      pending.push(() => {
        try {
          resolve(answer());
        } catch (reason) {
          reject(reason);
        }
      }),
    );
  };
  const host = {
    storeGet: (key: string) => later(`get ${key}`, () => data.get(key) ?? null),
    storeSet: (key: string, value: string) =>
      later(`set ${key}`, () => {
        if (!key.startsWith("vx.")) throw "vault: invalid key";
        data.set(key, value);
      }),
    storeRemove: (key: string) => later(`remove ${key}`, () => void data.delete(key)),
    storeKeys: () => later("keys", () => [...data.keys()].sort()),
    storeWipe: () => later("wipe", () => data.clear()),
  };
  // Releases answers one at a time until the queue is idle.
  const drain = async () => {
    for (let i = 0; i < 50; i++) {
      pending.shift()?.();
      await new Promise((r) => setTimeout(r, 0));
    }
  };
  return { host, started, drain };
}

describe("client store queue", () => {
  it("returns the set value to a get issued without waiting", async () => {
    const { host, drain } = slowHost();
    const store = createClientStore(host);
    const set = store.set("vx.locale", "a");
    const get = store.get("vx.locale");
    await drain();
    await set;
    await expect(get).resolves.toBe("a");
  });

  it("starts a call only after the earlier one settled", async () => {
    const { host, started, drain } = slowHost();
    const store = createClientStore(host);
    void store.set("vx.a", "1");
    void store.get("vx.a");
    await Promise.resolve();
    expect(started).toEqual(["set vx.a"]);
    await drain();
    expect(started).toEqual(["set vx.a", "get vx.a"]);
  });

  it("rejects only the failed call and carries on with the next", async () => {
    const { host, drain } = slowHost();
    const store = createClientStore(host);
    const bad = store.set("bad", "x");
    const good = store.set("vx.ok", "y");
    const read = store.get("vx.ok");
    await drain();
    await expect(bad).rejects.toBe("vault: invalid key");
    await expect(good).resolves.toBeUndefined();
    await expect(read).resolves.toBe("y");
  });

  it("keeps the issue order across independent callers", async () => {
    const { host, started, drain } = slowHost();
    const store = createClientStore(host);
    const callerA = async () => {
      await store.set("vx.a", "1");
      await store.remove("vx.a");
    };
    const callerB = async () => {
      await store.keys();
    };
    const both = Promise.all([callerA(), callerB(), store.wipe()]);
    await drain();
    await both;
    expect(started).toEqual(["set vx.a", "keys", "wipe", "remove vx.a"]);
  });

  it("fails a command the host never answers, clearly, and goes on with the next", async () => {
    vi.useFakeTimers();
    const data = new Map([["vx.locale", "mr"]]);
    const host = {
      storeGet: (key: string) =>
        key === "vx.hung"
          ? new Promise<string | null>(() => {})
          : Promise.resolve(data.get(key) ?? null),
      storeSet: async () => undefined,
      storeRemove: async () => undefined,
      storeKeys: async () => [...data.keys()],
      storeWipe: async () => undefined,
    };
    const store = createClientStore(host, 1000);
    const hung = store.get("vx.hung");
    const next = store.get("vx.locale");
    const failed = expect(hung).rejects.toThrow(STORE_NO_ANSWER);
    await vi.advanceTimersByTimeAsync(1000);
    await failed;
    await expect(next).resolves.toBe("mr");
    vi.useRealTimers();
  });
});
