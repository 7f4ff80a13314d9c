import { describe, expect, it, vi } from "vitest";
import type { AppDeps } from "../../core/boot/appDeps";
import { createMemoryWindow } from "../../core/boot/windows";
import type { Member } from "../../core/frame/member";
import { createDemoStore } from "../../core/store";
import { createLabMonitor } from "../integrity/monitor";
import { sequentialIds } from "../integrity/testing/fixtures";
import { playerDepsFrom } from "./routes";

function containerWith(outbox: object) {
  return {
    api: { attempts: {}, rehearsal: {}, student: {} },
    store: createDemoStore(),
    now: () => Date.UTC(2026, 5, 1, 9),
    newId: sequentialIds(),
    window: createMemoryWindow(),
    connectivity: { isOnline: () => true, subscribe: () => () => undefined },
    labOutbox: outbox,
  } as unknown as AppDeps;
}

describe("the player's integrity monitor from the container", () => {
  it("records its events for the active membership, so the outbox sends them only for that member", async () => {
    const outbox = {
      add: vi.fn(async (_entries: unknown[]) => undefined),
      flush: vi.fn(async () => undefined),
      setMember: vi.fn(),
    };
    const member = { schoolId: "sch_1", membershipId: "mem_1" } as Member;
    const deps = playerDepsFrom(containerWith(outbox), member, (app) => createLabMonitor(app));

    const monitor = deps.labMonitor?.("att_1");
    expect(await monitor?.enter("sch_1", "att_1")).toEqual({ ok: true, value: undefined });
    await vi.waitFor(() => expect(outbox.add).toHaveBeenCalled());

    expect(outbox.setMember).toHaveBeenCalledWith("mem_1");
    expect(outbox.add.mock.calls[0]?.[0]).toMatchObject([
      { schoolId: "sch_1", attemptId: "att_1", membershipId: "mem_1", event: { kind: "entered" } },
    ]);
    await monitor?.exit();
  });
});
