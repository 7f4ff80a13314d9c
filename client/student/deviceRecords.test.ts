import { describe, expect, it } from "vitest";
import type { Api } from "../core/service";
import type { KeyValueStore } from "../core/store";
import { makeWorld, startClassTest } from "./attempt/testing/harness";
import { studentDeviceRecords as device } from "./deviceRecords";

async function unsentAnswerOnDevice() {
  const world = makeWorld();
  const session = await startClassTest(world);
  world.handler.faults.push({ match: { method: "PATCH" }, action: { kind: "drop_before" } });
  await session.answer(0, { kind: "options", optionIds: ["b"] });
  await session.flush();
  session.dispose();
  const store = world.store as unknown as KeyValueStore;
  const send = () =>
    device.sendUnsent(
      { api: { attempts: world.gateway } as unknown as Api, store, now: Date.now },
      "mem_stu_1",
    );
  return { world, store, send };
}

// The harness sits its test as this member.
describe("unsent answers before sign-out", () => {
  it("are counted, sent from their device copies, and then count as none", async () => {
    const { store, send } = await unsentAnswerOnDevice();
    expect(await device.countUnsent(store, "mem_stu_1")).toBe(1);
    await send();
    expect(await device.countUnsent(store, "mem_stu_1")).toBe(0);
  });

  it("a copy the service will not open stays, and is still counted", async () => {
    const { world, store, send } = await unsentAnswerOnDevice();
    world.handler.faults.push({
      match: { method: "GET" },
      action: { kind: "respond", status: 403, code: "FORBIDDEN" },
    });
    await send();
    expect(await device.countUnsent(store, "mem_stu_1")).toBe(1);
  });
});

describe("the open-test pointer", () => {
  const stored = (text: string | null) => ({ get: async () => text });
  const pointer = '{"schoolId":"s1","attemptId":"a1","membershipId":"m1"}';

  it("leads only its own membership back into the test", async () => {
    expect(await device.resumeAttempt(stored(pointer), "m1")).toMatchObject({ attemptId: "a1" });
    expect(await device.resumeAttempt(stored(pointer), "m2")).toBeNull();
    expect(await device.openAttempt(stored(pointer))).toMatchObject({ membershipId: "m1" });
  });

  it("an unreadable store starts at home", async () => {
    const failing = { get: () => Promise.reject(new Error("vault: io")) };
    expect(await device.resumeAttempt(failing, "m1")).toBeNull();
  });
});
