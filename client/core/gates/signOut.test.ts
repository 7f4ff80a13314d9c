import { describe, expect, it, vi } from "vitest";
import { ok } from "../result";
import { createDemoStore, type KeyValueStore } from "../store";
import { runSignOutProcedure, type SignOutChoice } from "./signOut";

function memoryStorage(entries: Record<string, string> = {}): Storage {
  const values = new Map(Object.entries(entries));
  return {
    get length() {
      return values.size;
    },
    key: (index) => [...values.keys()][index] ?? null,
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => void values.set(key, String(value)),
    removeItem: (key) => void values.delete(key),
    clear: () => values.clear(),
  };
}

async function seeded(extra: Partial<KeyValueStore> = {}) {
  const store = createDemoStore();
  for (const [key, value] of [
    ["vx.desktop.clerkClient", "{}"],
    ["vx.locale", "mr"],
    ["vx.membership", "m1"],
    ["vx.answers.att1", "{}"],
    ["vx.desktop.lab.att1", "[]"],
    ["vx.desktop.labOutbox", "{}"],
  ]) {
    await store.set(key as string, value as string);
  }
  return Object.assign(store, extra);
}

// What the roles keep on an involuntary end, as far as this procedure needs to know.
const keepsWork = (key: string) =>
  key.startsWith("vx.answers.") || key.startsWith("vx.desktop.lab");

function run(
  store: KeyValueStore,
  choice: SignOutChoice,
  local = memoryStorage(),
  token: string | null = "token",
) {
  const identity = {
    signOut: vi.fn(async () => undefined),
    tokens: { getToken: vi.fn(async () => token) },
  };
  const api = { session: { signOut: vi.fn(async () => ok(undefined)) } };
  const outcome = runSignOutProcedure(
    {
      api: api as never,
      store,
      identity,
      keptOnInvoluntaryEnd: keepsWork,
      webStorage: { local, session: memoryStorage({ "vx.x": "1" }) },
    },
    choice,
  );
  return { outcome, identity, api, local };
}

const USER: SignOutChoice = { keepPublic: false, reason: "user" };

describe("sign-out procedure", () => {
  it("wipes the store and the app's web storage, ending the service and identity sessions", async () => {
    const store = await seeded();
    const local = memoryStorage({
      "vx-desktop-appearance": "dark",
      "vx.reading.v1": "{}",
      other: "kept",
    });
    const { outcome, identity, api } = run(store, USER, local);
    await expect(outcome).resolves.toBeNull();
    expect(await store.keys()).toEqual([]);
    expect(identity.signOut).toHaveBeenCalled();
    expect(api.session.signOut).toHaveBeenCalled();
    expect(local.getItem("vx-desktop-appearance")).toBeNull();
    expect(local.getItem("other")).toBe("kept");
  });

  it("keeps the language and the display preferences when asked to", async () => {
    const store = await seeded();
    const local = memoryStorage({
      "vx-desktop-appearance": "dark",
      "vx-desktop-sidebar": "rail",
      "vx.other": "x",
    });
    const { outcome } = run(store, { keepPublic: true, reason: "user" }, local);
    await expect(outcome).resolves.toBe("mr");
    expect(await store.keys()).toEqual(["vx.locale"]);
    expect(local.getItem("vx-desktop-appearance")).toBe("dark");
    expect(local.getItem("vx-desktop-sidebar")).toBe("rail");
    expect(local.getItem("vx.other")).toBeNull();
  });

  it("a failed wipe removes the keys one by one and still succeeds when nothing is left", async () => {
    const store = await seeded({ wipe: async () => Promise.reject(new Error("vault: busy")) });
    await expect(run(store, USER).outcome).resolves.toBeNull();
    expect(await store.keys()).toEqual([]);
  });

  it("fails when a key survives both the wipe and its own removal, after cleaning web storage", async () => {
    const base = await seeded();
    const store: KeyValueStore = {
      ...base,
      wipe: async () => Promise.reject(new Error("vault: busy")),
      remove: async (key) =>
        key === "vx.membership" ? Promise.reject(new Error("vault: io")) : base.remove(key),
    };
    const local = memoryStorage({ "vx-desktop-appearance": "dark" });
    await expect(run(store, USER, local).outcome).rejects.toThrow();
    expect(local.getItem("vx-desktop-appearance")).toBeNull();
    expect(await base.keys()).toEqual(["vx.membership"]);
  });

  it("an ended session keeps unsent answers and integrity events, and removes the rest", async () => {
    const store = await seeded();
    await expect(
      run(store, { keepPublic: false, reason: "session_ended" }).outcome,
    ).resolves.toBeNull();
    expect((await store.keys()).sort()).toEqual([
      "vx.answers.att1",
      "vx.desktop.lab.att1",
      "vx.desktop.labOutbox",
    ]);
  });

  it("identity and service failures do not stop the local wipe", async () => {
    const store = await seeded();
    const outcome = runSignOutProcedure(
      {
        api: { session: { signOut: async () => Promise.reject(new Error("offline")) } } as never,
        store,
        identity: {
          signOut: async () => Promise.reject(new Error("offline")),
          tokens: { getToken: async () => "token" },
        },
        keptOnInvoluntaryEnd: keepsWork,
        webStorage: { local: null, session: null },
      },
      USER,
    );
    await expect(outcome).resolves.toBeNull();
    expect(await store.keys()).toEqual([]);
  });

  it("asks the service to end nothing when there is no session, and still cleans the device", async () => {
    const store = await seeded();
    const { outcome, api, identity } = run(store, USER, memoryStorage(), null);
    await expect(outcome).resolves.toBeNull();
    expect(api.session.signOut).not.toHaveBeenCalled();
    expect(identity.signOut).toHaveBeenCalled();
    expect(await store.keys()).toEqual([]);
  });
});
