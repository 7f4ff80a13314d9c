import { describe, expect, it } from "vitest";
import { makeWorld, startClassTest } from "../../student/attempt/testing/harness";
import type { KeyValueStore } from "../store";
import { countUnsent, sendUnsentAnswers } from "./unsentAnswers";

describe("unsent answers before sign-out", () => {
  it("are counted, sent from their device copies, and then count as none", async () => {
    const world = makeWorld();
    const session = await startClassTest(world);
    world.handler.faults.push({ match: { method: "PATCH" }, action: { kind: "drop_before" } });
    await session.answer(0, { kind: "options", optionIds: ["b"] });
    await session.flush();
    session.dispose();
    const store = world.store as unknown as KeyValueStore;
    expect(await countUnsent(store)).toBe(1);

    await sendUnsentAnswers({ api: { attempts: world.gateway } as never, store, now: Date.now });
    expect(await countUnsent(store)).toBe(0);
  });

  it("a copy the service will not open stays, and is still counted", async () => {
    const world = makeWorld();
    const session = await startClassTest(world);
    world.handler.faults.push({ match: { method: "PATCH" }, action: { kind: "drop_before" } });
    await session.answer(0, { kind: "options", optionIds: ["b"] });
    await session.flush();
    session.dispose();
    const store = world.store as unknown as KeyValueStore;
    world.handler.faults.push({
      match: { method: "GET" },
      action: { kind: "respond", status: 403, code: "FORBIDDEN" },
    });

    await sendUnsentAnswers({ api: { attempts: world.gateway } as never, store, now: Date.now });
    expect(await countUnsent(store)).toBe(1);
  });
});
