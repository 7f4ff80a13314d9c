import type { LabOutbox } from "../../core/boot/appDeps";
import { fail } from "../../core/result";
import { createDemoStore } from "../../core/store";
import { labOutboxKey, labSetAsideKey } from "./events";
import { createLabEventOutbox, type LabEventOutboxDeps, type LabEventsApi } from "./outbox";
import { entry, labService, sequentialIds, slowStore } from "./testing/fixtures";

const start = Date.UTC(2026, 5, 1, 9, 0, 0);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(start);
});

afterEach(() => {
  vi.useRealTimers();
});

function outboxOver(overrides: Partial<LabEventOutboxDeps> = {}) {
  const { service, api } = labService();
  const store = overrides.store ?? createDemoStore();
  const outbox = createLabEventOutbox({
    labEvents: api.labEvents,
    store,
    now: () => Date.now(),
    newId: sequentialIds(),
    ...overrides,
  });
  return { outbox, service, api, store };
}

interface StoredRecord {
  items: { attemptId: string; event: { id: string } }[];
  failures: number;
  nextAt: number;
}

async function stored(store: {
  get(key: string): Promise<string | null>;
}): Promise<StoredRecord | null> {
  const text = await store.get(labOutboxKey);
  return text === null ? null : (JSON.parse(text) as StoredRecord);
}

const ids = (...ns: number[]) => ns.map((n) => entry(n).event.id);

// Lets a store that answers on timers answer.
async function settled<T>(pending: Promise<T>): Promise<T> {
  await vi.advanceTimersByTimeAsync(50);
  return pending;
}

describe("lab-event outbox", () => {
  it("serves as the container's outbox member", async () => {
    const { outbox, service } = outboxOver();
    const member: LabOutbox = outbox;
    await member.add([entry(1)]);
    await expect(member.flush()).resolves.toBeUndefined();
    expect(service.received()).toHaveLength(1);
  });

  it("delivers after a restart what an earlier outbox stored over the same store", async () => {
    const first = outboxOver();
    first.service.failNext("network");
    await first.outbox.add([entry(1), entry(2)]);
    await first.outbox.deliver();
    expect(first.service.received()).toEqual([]);

    const { service, api } = labService();
    const restarted = createLabEventOutbox({
      labEvents: api.labEvents,
      store: first.store,
      now: () => Date.now(),
      newId: sequentialIds(),
    });
    expect(await restarted.pending()).toBe(2);
    vi.setSystemTime(start + 2000);

    expect(await restarted.deliver()).toEqual({ delivered: 2, dropped: 0, storeFailed: false });
    expect(service.received().map((e) => e.clientEventId)).toEqual(ids(1, 2));
    expect(await restarted.pending()).toBe(0);
  });

  it("runs one pass at a time and never doubles an event whose acknowledgement was lost", async () => {
    const { service, api } = labService();
    let lostReplies = 1;
    const labEvents: LabEventsApi = {
      async record(schoolId, attemptId, events) {
        const answer = await api.labEvents.record(schoolId, attemptId, events);
        if (lostReplies === 0) return answer;
        lostReplies -= 1;
        return fail(null, null);
      },
    };
    const { outbox } = outboxOver({ labEvents });
    await outbox.add([entry(1), entry(2)]);

    const [a, b] = [outbox.deliver(), outbox.deliver()];
    expect(a).toBe(b);
    expect(await a).toEqual({ delivered: 0, dropped: 0, storeFailed: false });
    expect(service.requests()).toBe(1);

    vi.setSystemTime(start + 2000);
    expect(await outbox.deliver()).toEqual({ delivered: 2, dropped: 0, storeFailed: false });
    expect(service.requests()).toBe(2);
    expect(service.received().map((e) => e.clientEventId)).toEqual(ids(1, 2));
  });

  it("backs off from 2 seconds, doubling to 5 minutes, and keeps the batch through any number of 503s", async () => {
    const { outbox, service, store } = outboxOver();
    await outbox.add([entry(1)]);
    const waits = [2000, 4000, 8000, 16000, 32000, 64000, 128000, 256000, 300000, 300000];
    service.failNext({ status: 503, code: "SERVICE_UNAVAILABLE" }, waits.length);

    for (const [index, wait] of waits.entries()) {
      await outbox.deliver();
      expect(service.requests()).toBe(index + 1);
      expect(await stored(store)).toMatchObject({ failures: index + 1, nextAt: Date.now() + wait });
      vi.setSystemTime(Date.now() + wait - 1);
      await outbox.deliver();
      expect(service.requests()).toBe(index + 1);
      vi.setSystemTime(Date.now() + 1);
    }

    expect(await outbox.deliver()).toEqual({ delivered: 1, dropped: 0, storeFailed: false });
    expect(service.received().map((e) => e.clientEventId)).toEqual(ids(1));
    expect(await stored(store)).toEqual({ items: [], failures: 0, nextAt: 0 });
  });

  it("never drops a batch for a lost connection, however long it lasts", async () => {
    const { outbox, service } = outboxOver();
    await outbox.add([entry(1)]);
    service.failNext("network", 12);
    for (let k = 0; k < 12; k++) {
      await outbox.deliver();
      vi.setSystemTime(Date.now() + 300000);
    }
    expect(await outbox.deliver()).toEqual({ delivered: 1, dropped: 0, storeFailed: false });
    expect(service.received().map((e) => e.clientEventId)).toEqual(ids(1));
  });

  it.each([
    ["a lost connection", "waits", "network" as const, 1],
    ["408", "waits", { status: 408, code: "TIMEOUT" }, 1],
    ["429", "waits", { status: 429, code: "RATE_LIMITED" }, 1],
    ["500", "waits", { status: 500, code: "INTERNAL_ERROR" }, 1],
    ["422", "drops", { status: 422, code: "VALIDATION_FAILED" }, 0],
    ["404", "drops", { status: 404, code: "NOT_FOUND" }, 0],
    ["403", "drops", { status: 403, code: "PERMISSION_DENIED" }, 0],
    ["401 (the session ended)", "keeps", { status: 401, code: "UNAUTHENTICATED" }, 0],
    ["an inactive account", "keeps", { status: 403, code: "ACCOUNT_INACTIVE" }, 0],
    ["426 (the app must update)", "keeps", { status: 426, code: "CLIENT_VERSION_UNSUPPORTED" }, 0],
  ])("%s: the batch %s", async (_name, verdict, fault, failures) => {
    const { outbox, service, store } = outboxOver();
    await outbox.add([entry(1), entry(2, "att_2")]);
    service.failNext(fault);
    await outbox.deliver();

    const record = await stored(store);
    expect(record?.failures).toBe(failures);
    const left = record?.items.map((item) => item.event.id);
    if (verdict === "drops") {
      // The bad batch goes and the next one is delivered in the same pass.
      expect(left).toEqual([]);
      expect(service.received().map((e) => e.clientEventId)).toEqual(ids(2));
    } else {
      expect(left).toEqual(ids(1, 2));
      expect(service.requests()).toBe(1);
    }
  });

  it("sends one attempt's events first, in batches of at most 50, then the other attempt's", async () => {
    const batches: string[] = [];
    const { api } = labService();
    const { outbox } = outboxOver({
      labEvents: {
        record: (schoolId, attemptId, events) => {
          batches.push(`${attemptId}:${events.length}`);
          return api.labEvents.record(schoolId, attemptId, events);
        },
      },
    });
    const many = Array.from({ length: 120 }, (_, i) => entry(i + 1));
    await outbox.add([
      entry(500, "att_2"),
      ...many.slice(0, 60),
      entry(501, "att_2"),
      ...many.slice(60),
    ]);

    expect(await outbox.deliver()).toMatchObject({ delivered: 122 });
    expect(batches).toEqual(["att_2:2", "att_1:50", "att_1:50", "att_1:20"]);
  });

  it("keeps the last 500 entries", async () => {
    const { outbox, store } = outboxOver();
    await outbox.add(Array.from({ length: 499 }, (_, i) => entry(i + 1)));
    await outbox.add([entry(1000), entry(1001)]);
    const record = await stored(store);
    expect(record?.items).toHaveLength(500);
    expect(record?.items[0]?.event.id).toBe(entry(2).event.id);
    expect(record?.items.at(-1)?.event.id).toBe(entry(1001).event.id);
  });

  it("keeps a note through outages for two weeks, not for ever, and no less with the clock set back", async () => {
    const { outbox, service, store } = outboxOver();
    const at = (n: number, ms: number) => ({
      ...entry(n),
      event: { ...entry(n).event, at: new Date(start + ms).toISOString() },
    });
    await outbox.add([at(1, 0), at(2, 3 * 24 * 3600000)]);
    service.failNext("network", 1000);
    await outbox.deliver();
    vi.setSystemTime(start + 14 * 24 * 3600000 + 2);
    await outbox.deliver({ now: true });
    expect((await stored(store))?.items.map((e) => e.event.id)).toEqual(ids(2));
    // Set back, the clock makes no note older.
    vi.setSystemTime(start);
    await outbox.add([at(3, -1)]);
    expect((await stored(store))?.items).toHaveLength(2);
  });

  it("says while events wait because the service cannot be reached, until a batch goes through", async () => {
    const { outbox, service } = outboxOver();
    const seen: boolean[] = [];
    outbox.subscribe((unreachable) => seen.push(unreachable));
    await outbox.add([entry(1)]);
    service.failNext({ status: 503, code: "SERVICE_UNAVAILABLE" }, 2);
    await outbox.deliver();
    await outbox.deliver({ now: true });
    expect(seen).toEqual([false, true]);
    await outbox.deliver({ now: true });
    expect(seen).toEqual([false, true, false]);
    expect(service.received().map((e) => e.clientEventId)).toEqual(ids(1));
  });

  it("keeps both of two changes made at once over a slow store", async () => {
    const store = slowStore();
    const { outbox } = outboxOver({ store });
    const both = Promise.all([outbox.add([entry(1)]), outbox.add([entry(2)])]);
    await vi.advanceTimersByTimeAsync(100);
    await both;
    expect(
      JSON.parse(store.peek(labOutboxKey)!).items.map((i: { event: { id: string } }) => i.event.id),
    ).toEqual(ids(1, 2));
  });

  it("keeps an event added while a batch is on its way and removes only the acknowledged ones", async () => {
    const { api, service } = labService();
    let release: () => void = () => undefined;
    const { outbox, store } = outboxOver({
      labEvents: {
        record: async (...args) => {
          await new Promise<void>((resolve) => (release = resolve));
          return api.labEvents.record(...args);
        },
      },
    });
    await outbox.add([entry(1)]);
    const pass = outbox.deliver();
    await vi.advanceTimersByTimeAsync(0);
    await outbox.add([entry(2)]);
    expect((await stored(store))?.items.map((i) => i.event.id)).toEqual(ids(1, 2));

    release();
    await vi.advanceTimersByTimeAsync(0);
    release();
    expect(await pass).toMatchObject({ delivered: 2 });
    expect(service.received().map((e) => e.clientEventId)).toEqual(ids(1, 2));
  });

  it("does not count an event as delivered while its removal could not be stored", async () => {
    const store = slowStore({ get: 0, set: 0 });
    const { outbox, service } = outboxOver({ store });
    await settled(outbox.add([entry(1)]));

    store.failWrites(3);
    expect(await settled(outbox.deliver())).toEqual({
      delivered: 0,
      dropped: 0,
      storeFailed: true,
    });
    expect(await settled(outbox.pending())).toBe(1);

    expect(await settled(outbox.deliver())).toEqual({
      delivered: 1,
      dropped: 0,
      storeFailed: false,
    });
    expect(service.received()).toHaveLength(1);
    expect(service.requests()).toBe(2);
  });

  it("retries a refused write and rejects an add that could not be stored", async () => {
    const store = slowStore({ get: 0, set: 0 });
    const { outbox } = outboxOver({ store });
    store.failWrites(2);
    await settled(outbox.add([entry(1)]));
    expect(store.peek(labOutboxKey)).toContain(entry(1).event.id);

    store.failWrites(3);
    const lost = outbox.add([entry(2)]);
    const check = expect(lost).rejects.toThrow("LAB_OUTBOX_STORE_FAILED");
    await vi.advanceTimersByTimeAsync(10);
    await check;
  });

  it("gives up on a store that never answers instead of holding every later change", async () => {
    const store = slowStore();
    const { outbox } = outboxOver({ store });
    store.hang();
    const pass = outbox.deliver();
    const added = outbox.add([entry(1)]);
    const check = expect(added).rejects.toThrow("LAB_OUTBOX_STORE_FAILED");
    await vi.advanceTimersByTimeAsync(2000 * 5);
    expect(await pass).toEqual({ delivered: 0, dropped: 0, storeFailed: true });
    await check;
  });

  it("sends another member's events only once that member is signed in again", async () => {
    const { outbox, service, store } = outboxOver();
    outbox.setMember("mem_a");
    await outbox.add([entry(1, "att_1", { membershipId: "mem_a" })]);
    service.failNext({ status: 401, code: "UNAUTHENTICATED" });
    await outbox.deliver();
    expect((await stored(store))?.items).toHaveLength(1);

    // Someone else signs in on this computer: the first student's events wait.
    outbox.setMember("mem_b");
    await outbox.add([entry(2, "att_2", { membershipId: "mem_b" })]);
    await outbox.deliver();
    expect(service.received().map((e) => e.clientEventId)).toEqual(ids(2));

    outbox.setMember("mem_a");
    await outbox.deliver();
    expect(service.received().map((e) => e.clientEventId)).toEqual(ids(2, 1));
  });

  it("counts what would go out under one member, and tries at once when someone signs out", async () => {
    const { outbox, service } = outboxOver();
    outbox.setMember("mem_a");
    await outbox.add([
      entry(1, "att_1", { membershipId: "mem_a" }),
      entry(2, "att_2", { membershipId: "mem_b" }),
      entry(3),
    ]);
    expect(await outbox.pending()).toBe(3);
    expect(await outbox.pending("mem_a")).toBe(2);
    expect(await outbox.pending("mem_b")).toBe(2);

    service.failNext({ status: 503, code: "SERVICE_UNAVAILABLE" });
    await outbox.deliver();
    // Backing off, an ordinary pass waits; one asked for now goes.
    await outbox.flush();
    expect(service.requests()).toBe(1);
    await outbox.flush({ now: true });
    expect(await outbox.pending("mem_a")).toBe(0);
    expect(await outbox.pending()).toBe(1);
  });

  it("after a 401 sends nothing recorded under a membership until told who signed in", async () => {
    const { outbox, service } = outboxOver();
    outbox.setMember("mem_a");
    await outbox.add([entry(1, "att_1", { membershipId: "mem_a" })]);
    service.failNext({ status: 401, code: "UNAUTHENTICATED" });
    await outbox.deliver();
    await outbox.deliver();
    expect(service.requests()).toBe(1);
    outbox.setMember("mem_a");
    await outbox.deliver();
    expect(service.received()).toHaveLength(1);
  });

  it("sets damaged entries aside and delivers the rest once, under ids stored before sending", async () => {
    const { outbox, service, store } = outboxOver();
    const unnamed = { ...entry(2), event: { kind: "returned", at: "2026-06-01T09:00:02.000Z" } };
    await store.set(
      labOutboxKey,
      JSON.stringify({
        items: [
          entry(1),
          { schoolId: "sch_1", attemptId: "att_1", event: { id: "x", kind: "entered" } },
          unnamed,
          "junk",
        ],
        failures: 0,
        nextAt: 0,
      }),
    );
    service.failNext("network");
    await outbox.deliver();
    const named = (await stored(store))?.items.map((i) => i.event.id);
    expect(named).toHaveLength(2);

    vi.setSystemTime(start + 2000);
    await outbox.deliver();
    expect(service.received().map((e) => e.clientEventId)).toEqual(named);
    expect(JSON.parse((await store.get(labSetAsideKey))!)).toEqual([
      { schoolId: "sch_1", attemptId: "att_1", event: { id: "x", kind: "entered" } },
      "junk",
    ]);
  });

  it("sets an unreadable record aside instead of writing over it", async () => {
    const { outbox, store } = outboxOver();
    await store.set(labOutboxKey, "{not json");
    await outbox.add([entry(1)]);
    expect(await outbox.pending()).toBe(1);
    expect(JSON.parse((await store.get(labSetAsideKey))!)).toEqual(["{not json"]);
  });

  it("does not let a clock set back hold delivery for longer than the longest backoff", async () => {
    const { outbox, service, store } = outboxOver();
    await store.set(
      labOutboxKey,
      JSON.stringify({ items: [entry(1)], failures: 3, nextAt: start + 86400000 }),
    );
    await outbox.deliver();
    expect(service.received()).toHaveLength(1);
  });
});
