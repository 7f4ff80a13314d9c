import { startClassTest, makeWorld } from "./testing/harness";

// A store that fails while the test opens (a full disk, a keyring gone) and then recovers: the
// records the open could not write are written again from the tick, with no "Try again".
describe("records the open could not write", () => {
  it.each([
    ["the open-attempt pointer", "vx.openAttempt"],
    ["the writer grant", "vx.writerGrant."],
  ])("%s is written by the tick once the store works again", async (_, prefix) => {
    let now = 1_000_000;
    const world = makeWorld();
    world.store.faults.push({ prefix, kind: "fail_set" });
    const session = await startClassTest(world, { now: () => now });
    expect(session.snapshot().localPersistenceError).toBe(true);
    world.store.heal();
    now += 1000;
    await session.retryIfDue();
    expect(session.snapshot().localPersistenceError).toBe(false);
    expect([...world.store.data.keys()].some((k) => k.startsWith(prefix))).toBe(true);
  });
});
