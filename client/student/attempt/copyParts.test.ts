import {
  copyPartsPrefix,
  headParts,
  newLedger,
  partKeys,
  tidyCopy,
  writeCopy,
} from "../sync/copyStore";
import { deviceCopyKey } from "../sync/deviceCopy";
import type { StoreFaultKind } from "../../demo/attempts/faultyStore";
import { makeWorld, type World } from "./testing/harness";

// A device copy too long for one stored value, written in parts, when the store is slow.

// 5,000 Devanagari characters are 15,000 bytes: 150 of them outgrow one stored value.
const text = (i: number, tag = "") => `${tag}${i} ${"उत्तर ".repeat(1000)}`.slice(0, 5000);

function longQuestions(world: World) {
  const program = world.service.seed.questions.find((q) => q.body.type === "programming")!;
  return Array.from({ length: 150 }, (_, i) => ({
    ...program,
    questionId: `q_long${i}`,
    versionId: `v_long${i}`,
  }));
}

function longPractice(world: World): string {
  const questions = longQuestions(world);
  return world.service.createAttempt({ purpose: "practice", questions, durationMs: null }).id;
}

const partKeysIn = (world: World) =>
  [...world.store.data.keys()].filter((k) => k.startsWith(copyPartsPrefix)).sort();

function namedParts(world: World, attemptId: string): string[] {
  const head = world.store.data.get(deviceCopyKey(attemptId)) ?? null;
  const parts = headParts(head);
  return partKeys(parts?.attemptId ?? "", parts).sort();
}

// Every store call issued so far has landed once a call issued now answers.
const drained = (world: World) => world.store.get("vx.drained");

async function unsentCopy(world: World, bound: number) {
  const attemptId = longPractice(world);
  const first = await world.open(attemptId, { storeTimeoutMs: bound });
  for (let i = 0; i < 150; i++)
    expect(await first.answer(i, { kind: "text", text: text(i) })).toBe(true);
  expect(headParts(world.store.data.get(deviceCopyKey(attemptId)) ?? null)).not.toBeNull();
  return { attemptId, first };
}

describe("a device copy in parts when a head write outlasts the store bound", () => {
  it.each<[string, StoreFaultKind, "newer" | "older"]>([
    ["slow, then lands", "slow", "newer"],
    ["refused", "fail_set", "older"],
    ["stalls and is given up", "hang", "older"],
  ])(
    "a head write %s: the reopened copy is whole and holds every unsent answer",
    async (_, kind, lands) => {
      const world = makeWorld();
      const { attemptId, first } = await unsentCopy(world, 100);
      world.store.faults.push({
        prefix: deviceCopyKey(attemptId),
        kind,
        times: 1,
        hangMs: 300,
      });
      expect(await first.answer(0, { kind: "text", text: text(0, "changed ") })).toBe(false);
      first.dispose();
      await drained(world);

      const second = await world.open(attemptId);
      const expected = Array.from({ length: 150 }, (_, i) => ({ kind: "text", text: text(i) }));
      if (lands === "newer") expected[0] = { kind: "text", text: text(0, "changed ") };
      expect(second.snapshot().answers).toEqual(expected);
      // Whichever head landed, the parts of the other write are gone once the copy is opened.
      expect(partKeysIn(world)).toEqual(namedParts(world, attemptId));
    },
  );

  it("a write after a slow head names its own parts and collects those of both earlier heads", async () => {
    const world = makeWorld();
    const { attemptId, first } = await unsentCopy(world, 100);
    world.store.faults.push({
      prefix: deviceCopyKey(attemptId),
      kind: "slow",
      times: 1,
      hangMs: 300,
    });
    expect(await first.answer(0, { kind: "text", text: text(0, "changed ") })).toBe(false);
    expect(await first.answer(1, { kind: "text", text: text(1, "changed ") })).toBe(true);
    await drained(world);
    expect(partKeysIn(world)).toEqual(namedParts(world, attemptId));
    expect(partKeysIn(world).length).toBeGreaterThan(0);
  });
});

describe("parts that no head names", () => {
  it("two overlapping copy writes leave only the parts the last head names", async () => {
    const world = makeWorld();
    const { attemptId, first } = await unsentCopy(world, 2000);
    for (let round = 0; round < 12; round++) {
      await Promise.all([
        first.answer(round, { kind: "text", text: text(round, `a${round} `) }),
        first.answer(round + 1, { kind: "text", text: text(round + 1, `b${round} `) }),
      ]);
    }
    await drained(world);
    expect(partKeysIn(world)).toEqual(namedParts(world, attemptId));
  });

  it("are collected on open, and none is left once the test is handed in", async () => {
    const world = makeWorld();
    const { attemptId, first } = await unsentCopy(world, 2000);
    first.dispose();
    // A write cut short between its parts and its head, as by the app going down.
    const stray = `${copyPartsPrefix}${attemptId}.zz1.0`;
    world.store.data.set(stray, "x".repeat(1000));
    const second = await world.open(attemptId);
    expect(world.store.data.has(stray)).toBe(false);
    await second.flush();
    world.store.data.set(stray, "x".repeat(1000));
    expect(await second.submit()).not.toBeNull();
    expect(partKeysIn(world)).toEqual([]);
  });

  it("parts whose removal the store refused go once the store takes removals, between writes", async () => {
    const world = makeWorld();
    const { attemptId, first } = await unsentCopy(world, 2000);
    const key = deviceCopyKey(attemptId);
    const ledger = newLedger(headParts(world.store.data.get(key) ?? null));
    const before = namedParts(world, attemptId);
    first.dispose();
    world.store.faults.push({ prefix: before[0]!, kind: "fail_remove" });
    const owner = { attemptId, schoolId: "sch_demo", membershipId: null };
    expect(await writeCopy(world.store, key, owner, text(1).repeat(10), ledger)).toBe(true);
    expect(world.store.data.has(before[0]!)).toBe(true);
    world.store.faults.length = 0;
    await tidyCopy(world.store, key, attemptId, ledger);
    expect(partKeysIn(world)).toEqual(namedParts(world, attemptId));
  });

  it("a stray the store would not remove at open goes with the next copy written", async () => {
    const world = makeWorld();
    const { attemptId, first } = await unsentCopy(world, 2000);
    first.dispose();
    const stray = `${copyPartsPrefix}${attemptId}.zz1.0`;
    world.store.data.set(stray, "x".repeat(1000));
    world.store.faults.push({ prefix: stray, kind: "fail_remove" });
    const second = await world.open(attemptId);
    expect(world.store.data.has(stray)).toBe(true);
    world.store.faults.length = 0;
    expect(await second.answer(1, { kind: "text", text: text(1, "changed ") })).toBe(true);
    expect(partKeysIn(world)).toEqual(namedParts(world, attemptId));
  });
});
