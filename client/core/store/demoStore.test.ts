import { createDemoStore } from "./demoStore";

describe("demo store", () => {
  it("keeps keys in insertion order, answers null for missing keys and wipes everything", async () => {
    const store = createDemoStore();
    await store.set("vx.b", "2");
    await store.set("vx.a", "1");
    await store.set("vx.b", "3");
    expect(await store.keys()).toEqual(["vx.b", "vx.a"]);
    expect(await store.get("vx.b")).toBe("3");
    expect(await store.get("vx.none")).toBeNull();
    await store.remove("vx.b");
    expect(await store.keys()).toEqual(["vx.a"]);
    await store.wipe();
    expect(await store.keys()).toEqual([]);
    expect(await store.get("vx.a")).toBeNull();
  });
});
