import type { KeyValueStore } from "../../core/store";
import { createDemoStore } from "../../core/store";
import { labLogKey, labOutboxKey, type LabEvent } from "./events";
import { LabMonitor, type LabMonitorState } from "./monitor";
import { createLabEventOutbox } from "./outbox";
import {
  fakeWindow,
  labService,
  sequentialIds,
  slowStore,
  type FakeWindow,
} from "./testing/fixtures";

const start = Date.UTC(2026, 5, 1, 9, 0, 0);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(start);
});

afterEach(() => {
  vi.useRealTimers();
});

function setup(
  options: {
    store?: KeyValueStore;
    window?: FakeWindow;
    lab?: ReturnType<typeof labService>;
    newId?: () => string;
  } = {},
) {
  const store = options.store ?? createDemoStore();
  const window = options.window ?? fakeWindow();
  const { service, api } = options.lab ?? labService();
  const newId = options.newId ?? sequentialIds();
  const outbox = createLabEventOutbox({
    labEvents: api.labEvents,
    store,
    now: () => Date.now(),
    newId,
  });
  const monitor = new LabMonitor({ window, store, now: () => Date.now(), newId, outbox });
  const states: LabMonitorState[] = [];
  monitor.subscribe((state) => states.push(state));
  return { store, window, service, outbox, monitor, states, newId };
}

// Lets window questions, store writes and the outbox's delivery run.
async function settle(monitor?: LabMonitor) {
  await vi.advanceTimersByTimeAsync(50);
  await monitor?.settled();
}

const kinds = (events: readonly { kind: string }[]) => events.map((event) => event.kind);

describe("lab monitor", () => {
  it("tells while its notes wait for a service it cannot reach, and stops once they go out", async () => {
    const lab = labService();
    lab.service.failNext({ status: 503, code: "SERVICE_UNAVAILABLE" }, 1);
    const { monitor, outbox } = setup({ lab });
    await monitor.enter("sch_1", "att_1");
    await settle(monitor);
    expect(monitor.snapshot().unreachable).toBe(true);
    await vi.advanceTimersByTimeAsync(2000);
    await outbox.flush();
    await settle(monitor);
    expect(monitor.snapshot().unreachable).toBe(false);
    expect(kinds(lab.service.received())).toEqual(["entered"]);
  });

  it("goes full screen on entering, notes leaving it once per warning, and counts the exits", async () => {
    const { window, monitor, service } = setup();
    expect(await monitor.enter("sch_1", "att_1")).toEqual({ ok: true, value: undefined });
    expect(window.fullscreen).toBe(true);
    expect(monitor.snapshot()).toMatchObject({ active: true, warning: false, exits: 0 });

    window.leave("resized");
    await settle(monitor);
    expect(monitor.snapshot()).toMatchObject({ warning: true, exits: 1 });
    window.emit("resized");
    await settle(monitor);

    await monitor.resume();
    expect(monitor.snapshot()).toMatchObject({ warning: false, exits: 1 });
    window.leave("resized");
    await settle(monitor);

    expect(monitor.snapshot()).toMatchObject({ warning: true, exits: 2 });
    expect(kinds(monitor.events())).toEqual([
      "entered",
      "left_fullscreen",
      "returned",
      "left_fullscreen",
    ]);
    expect(kinds(service.received())).toEqual(kinds(monitor.events()));
  });

  it("keeps both events when leaving full screen reports a resize and a blur together", async () => {
    const store = slowStore();
    const { window, monitor, service } = setup({ store });
    const entering = monitor.enter("sch_1", "att_1");
    await settle();
    await entering;

    window.leave("resized", "blurred");
    await settle(monitor);
    await settle(monitor);

    expect(kinds(monitor.events())).toEqual(["entered", "window_blurred", "left_fullscreen"]);
    const log = JSON.parse(store.peek(labLogKey("att_1"))!) as LabEvent[];
    expect(kinds(log)).toEqual(["entered", "window_blurred", "left_fullscreen"]);
    expect(kinds(service.received())).toEqual(["entered", "window_blurred", "left_fullscreen"]);
  });

  it("notes a blur even while the warning shows", async () => {
    const { window, monitor } = setup();
    await monitor.enter("sch_1", "att_1");
    window.leave("resized");
    await settle(monitor);
    window.emit("blurred");
    await settle(monitor);
    expect(kinds(monitor.events()).slice(-2)).toEqual(["left_fullscreen", "window_blurred"]);
    expect(monitor.snapshot().warning).toBe(true);
  });

  it.each([
    ["a failed question after a resize counts as full screen", "change", []],
    ["a failed question after Return counts as not full screen", "resume", ["left_fullscreen"]],
  ])("%s", async (_name, step, tail) => {
    const { window, monitor } = setup();
    await monitor.enter("sch_1", "att_1");
    if (step === "resume") {
      window.leave("resized");
      await settle(monitor);
    }
    window.failQuestions = true;
    if (step === "change") window.leave("resized");
    else await monitor.resume();
    await settle(monitor);
    expect(kinds(monitor.events())).toEqual(["entered", ...tail]);
  });

  it("continues the stored device log after a restart, and the count includes earlier exits", async () => {
    const first = setup();
    await first.monitor.enter("sch_1", "att_1");
    first.window.leave("resized");
    await settle(first.monitor);

    const again = setup({ store: first.store });
    await again.monitor.enter("sch_1", "att_1");
    again.window.leave("resized");
    await settle(again.monitor);
    expect(again.monitor.snapshot().exits).toBe(2);
    expect(kinds(again.monitor.events())).toEqual([
      "entered",
      "left_fullscreen",
      "entered",
      "left_fullscreen",
    ]);
  });

  it("keeps the last 200 events of an attempt on the device, giving stored events without an id one", async () => {
    const { store, monitor } = setup();
    const old = Array.from({ length: 200 }, (_, i) => ({
      kind: "window_blurred",
      at: new Date(start - 1000 * (200 - i)).toISOString(),
    }));
    await store.set(labLogKey("att_1"), JSON.stringify(old));
    await monitor.enter("sch_1", "att_1");
    await settle(monitor);
    const log = JSON.parse((await store.get(labLogKey("att_1")))!) as LabEvent[];
    expect(log).toHaveLength(200);
    expect(log[0]?.at).toBe(old[1]?.at);
    expect(log.at(-1)?.kind).toBe("entered");
    expect(log.every((event) => /^lab_[0-9a-f]{32}$/.test(event.id))).toBe(true);
  });

  it("starts from an empty log when the stored one cannot be read as a list", async () => {
    const { store, monitor } = setup();
    await store.set(labLogKey("att_1"), "{oops");
    await monitor.enter("sch_1", "att_1");
    expect(kinds(monitor.events())).toEqual(["entered"]);
  });

  it("stops and reports a device log that cannot be read, leaving full screen", async () => {
    const store = createDemoStore();
    store.get = () => Promise.reject(new Error("vault: unreadable"));
    const { monitor, window } = setup({ store });
    expect(await monitor.enter("sch_1", "att_1")).toEqual({
      ok: false,
      error: { code: "INTERNAL_ERROR", status: null },
    });
    expect(monitor.snapshot().active).toBe(false);
    expect(window.fullscreen).toBe(false);
  });

  it("surfaces an event that could not be kept on the device", async () => {
    const store = slowStore({ get: 0, set: 0 });
    const { monitor, window } = setup({ store });
    const entering = monitor.enter("sch_1", "att_1");
    await settle();
    await entering;
    await settle(monitor);
    expect(monitor.snapshot().storageFailed).toBe(false);

    store.failWrites(6);
    window.emit("blurred");
    await settle(monitor);
    expect(monitor.snapshot().storageFailed).toBe(true);
    expect(store.peek(labOutboxKey)).not.toContain("window_blurred");
  });

  // The outbox record refuses writes while `down.on`; the device log goes on being written.
  function outboxDown(down: { on: boolean }): KeyValueStore {
    const store = createDemoStore();
    return {
      ...store,
      set: (key, value) =>
        down.on && key === labOutboxKey
          ? Promise.reject(new Error("vault: write failed"))
          : store.set(key, value),
    };
  }

  it("queues an event the outbox could not take once it can, and says so meanwhile", async () => {
    const down = { on: false };
    const { window, monitor, service } = setup({ store: outboxDown(down) });
    await monitor.enter("sch_1", "att_1");
    await settle(monitor);
    down.on = true;
    window.emit("blurred");
    await settle(monitor);
    expect(monitor.snapshot().storageFailed).toBe(true);
    expect(kinds(service.received())).toEqual(["entered"]);
    down.on = false;
    await vi.advanceTimersByTimeAsync(10000);
    await settle(monitor);
    expect(monitor.snapshot().storageFailed).toBe(false);
    expect(kinds(service.received())).toEqual(["entered", "window_blurred"]);
  });

  it("queues after a restart an event the outbox never took, and sends every event once", async () => {
    const down = { on: false };
    const store = outboxDown(down);
    const lab = labService();
    const first = setup({ store, lab });
    await first.monitor.enter("sch_1", "att_1");
    await settle(first.monitor);
    down.on = true;
    first.window.emit("blurred");
    await settle(first.monitor);
    down.on = false;

    const again = setup({ store, lab, newId: sequentialIds(100) });
    await again.monitor.enter("sch_1", "att_1");
    await settle(again.monitor);
    await vi.advanceTimersByTimeAsync(10000);
    expect(kinds(first.service.received()).sort()).toEqual([
      "entered",
      "entered",
      "window_blurred",
    ]);
  });

  it("lets the student go on when the window refuses full screen, noting nothing twice", async () => {
    const window = fakeWindow();
    const { monitor } = setup({ window });
    await monitor.enter("sch_1", "att_1");
    window.leave("resized");
    await settle(monitor);
    window.setFullscreen = async (on) => {
      window.sets.push(on);
    };
    await monitor.resume();
    expect(monitor.snapshot()).toMatchObject({ warning: false, exits: 1 });
    window.emit("resized");
    await settle(monitor);
    expect(monitor.snapshot()).toMatchObject({ warning: false, exits: 1 });
    window.fullscreen = true;
    window.emit("resized");
    window.leave("resized");
    await settle(monitor);
    expect(monitor.snapshot()).toMatchObject({ warning: true, exits: 2 });
    expect(kinds(monitor.events())).toEqual(["entered", "left_fullscreen", "left_fullscreen"]);
  });

  it("stops watching on exit and leaves full screen", async () => {
    const { window, monitor } = setup();
    await monitor.enter("sch_1", "att_1");
    await monitor.exit();
    window.leave("resized", "blurred");
    await settle(monitor);
    expect(window.fullscreen).toBe(false);
    expect(kinds(monitor.events())).toEqual([]);
    expect(monitor.snapshot()).toMatchObject({ active: false, warning: false });
  });

  it("leaves the window full screen when the player that replaced this one still runs", async () => {
    const window = fakeWindow();
    const old = setup({ window });
    const replacement = setup({ window, store: old.store });
    await old.monitor.enter("sch_1", "att_1");
    await replacement.monitor.enter("sch_1", "att_1");
    await old.monitor.exit();
    expect(window.fullscreen).toBe(true);

    window.leave("resized");
    await settle(replacement.monitor);
    expect(replacement.monitor.snapshot().warning).toBe(true);
    expect(old.monitor.snapshot().warning).toBe(false);

    await replacement.monitor.exit();
    expect(window.fullscreen).toBe(false);
  });

  it("ends at what the newest run wants when an exit and an enter overlap", async () => {
    const window = fakeWindow();
    const waiting: (() => void)[] = [];
    const set = window.setFullscreen.bind(window);
    window.setFullscreen = async (on) => {
      await new Promise<void>((resolve) => waiting.push(resolve));
      await set(on);
    };
    // The newest request lands first, so the older one would win without the registry.
    const landNewestFirst = async () => {
      for (let round = 0; round < 5; round += 1) {
        while (waiting.length > 0) waiting.pop()!();
        await vi.advanceTimersByTimeAsync(1);
      }
    };
    const old = setup({ window });
    const entering = old.monitor.enter("sch_1", "att_1");
    await landNewestFirst();
    await entering;

    const leaving = old.monitor.exit();
    const replacement = setup({ window, store: old.store });
    const reentering = replacement.monitor.enter("sch_1", "att_1");
    await vi.advanceTimersByTimeAsync(1);
    await landNewestFirst();
    await Promise.all([leaving, reentering]);
    expect(window.sets.slice(-2)).toEqual([false, true]);
    expect(window.fullscreen).toBe(true);
  });

  it("tells the outbox who is signed in and tags what it records", async () => {
    const outbox = {
      add: vi.fn(async () => undefined),
      flush: vi.fn(async () => undefined),
      setMember: vi.fn(),
    };
    const monitor = new LabMonitor({
      window: fakeWindow(),
      store: createDemoStore(),
      now: () => Date.now(),
      newId: sequentialIds(),
      outbox,
    });
    await monitor.enter("sch_1", "att_1", "mem_1");
    await monitor.settled();
    expect(outbox.setMember).toHaveBeenCalledWith("mem_1");
    expect(outbox.add).toHaveBeenCalledWith([
      expect.objectContaining({ schoolId: "sch_1", attemptId: "att_1", membershipId: "mem_1" }),
    ]);
    expect(outbox.flush).toHaveBeenCalled();
  });
});
