import { deviceCopyKey, parseDeviceCopy } from "../sync/deviceCopy";
import type { AttemptSession } from "./session";
import { classTest, makeWorld, startClassTest, type World } from "./testing/harness";

describe("attempt session over the demo service", () => {
  it("saves a committed answer and removes the device copy once acknowledged", async () => {
    const world = makeWorld();
    const session = await startClassTest(world);
    await session.answer(0, { kind: "options", optionIds: ["b"] });
    expect(world.store.data.get(`vx.answers.${session.attemptId}`)).toContain('"optionIds":["b"]');
    await session.flush();
    const record = world.service.inspect(session.attemptId)!.record;
    expect(record.answers[0]).toEqual({ kind: "options", optionIds: ["b"] });
    expect(record.revision).toBe(1);
    expect(session.snapshot().status).toBe("saved");
    expect(world.store.data.has(`vx.answers.${session.attemptId}`)).toBe(false);
    expect(world.store.data.get(`vx.writerGrant.${session.attemptId}`)).toContain(
      '"writerEpoch":1',
    );
  });
});

describe("save refusals", () => {
  const no = { kind: "boolean" as const, value: false };
  const yes = { kind: "boolean" as const, value: true };

  const conflict = { kind: "respond" as const, status: 409, code: "REVISION_CONFLICT" };

  it("re-reads and re-sends three times, then backs off on the fourth conflict", async () => {
    const world = makeWorld();
    const session = await startClassTest(world, { now: () => 1_000_000, random: () => 0 });
    const saves = vi.spyOn(world.gateway, "save");
    const reads = vi.spyOn(world.gateway, "get");
    for (let k = 0; k < 4; k++)
      world.handler.faults.push({ match: { method: "PATCH" }, action: conflict });
    await session.answer(0, { kind: "options", optionIds: ["a"] });
    await session.flush();
    expect(saves).toHaveBeenCalledTimes(4);
    expect(reads).toHaveBeenCalledTimes(3);
    expect(session.snapshot().status).toBe("unsaved");
    expect(session.retryAt).toBe(1_000_000 + 500);
    expect(session.snapshot().conflicts).toBeNull();
  });

  it("raises no conflict when marks it sent both ways meet a lost acknowledgement", async () => {
    const world = makeWorld();
    const session = await startClassTest(world);
    expect(await session.markCounted(5, true)).toBeNull();
    await session.flush();
    world.handler.faults.push({ match: { method: "PATCH" }, action: { kind: "drop_after" } });
    await session.markCounted(5, false);
    await session.flush();
    expect(session.snapshot().status).toBe("offline");
    await session.markCounted(5, true);
    await session.flush();
    expect(session.snapshot().conflicts).toBeNull();
    expect(session.snapshot().status).toBe("saved");
    expect(world.service.inspect(session.attemptId)!.record.countMarked).toEqual([5]);
  });

  it.each([
    ["a class test", "assignment"],
    ["practice", "practice"],
  ] as const)("keeps a refused count mark and asks the student, in %s", async (_, purpose) => {
    const world = makeWorld();
    const session =
      purpose === "assignment"
        ? await startClassTest(world)
        : await world.open(classTest(world, { purpose: "practice", durationMs: null }));
    world.handler.faults.push({
      match: { method: "PATCH" },
      action: { kind: "respond", status: 422, code: "COUNTED_SELECTION_INVALID" },
    });
    expect(await session.markCounted(5, true)).toBeNull();
    await session.flush();
    const snap = session.snapshot();
    expect(snap.conflicts?.selections).toEqual([
      expect.objectContaining({ itemIndexes: [5, 6], deviceMarked: [5], serverMarked: [] }),
    ]);
    expect(snap.marked).toEqual([5]);
    expect(snap.status).toBe("blocked");
    expect(await session.resolveConflicts("device")).toBe(true);
    expect(world.service.inspect(session.attemptId)!.record.countMarked).toEqual([5]);
  });

  it("sets a refused answer aside, saves the rest and never says saved", async () => {
    const world = makeWorld();
    const session = await startClassTest(world);
    world.handler.faults.push({
      match: { method: "PATCH" },
      action: { kind: "respond", status: 422, code: "ANSWER_INVALID" },
    });
    world.handler.faults.push({
      match: { method: "PATCH" },
      action: { kind: "respond", status: 422, code: "ANSWER_INVALID" },
    });
    await session.answer(0, { kind: "options", optionIds: ["a"] });
    await session.answer(2, { kind: "boolean", value: true });
    await session.flush();
    const snap = session.snapshot();
    expect(snap.rejected).toEqual([0]);
    expect(snap.status).toBe("unsaved");
    expect(world.service.inspect(session.attemptId)!.record.answers[2]).toEqual({
      kind: "boolean",
      value: true,
    });
    expect(await session.submit()).toBeNull();
  });

  it("treats an acknowledgement without an integer revision as unknown, not saved", async () => {
    const world = makeWorld();
    const session = await startClassTest(world, { now: () => 0, random: () => 0 });
    const save = world.gateway.save;
    world.gateway.save = async (...args) => {
      await save(...args);
      return { ok: true, value: { revision: "7", acceptedAt: "x" } };
    };
    await session.answer(1, { kind: "options", optionIds: ["a", "b"] });
    await session.flush();
    expect(session.snapshot().status).toBe("unsaved");
    expect(session.snapshot().failure).toBe("unknown");
    expect(session.failures).toBe(1);
  });

  it("blocks on a lost lease until this device takes over, then sends what waited", async () => {
    const world = makeWorld();
    const session = await startClassTest(world);
    world.service.otherDeviceTakeOver(session.attemptId);
    await session.answer(3, { kind: "text", text: "where" });
    await session.flush();
    expect(session.snapshot().status).toBe("blocked");
    expect(session.snapshot().failure).toBe("lease_lost");
    expect(world.store.data.get(`vx.answers.${session.attemptId}`)).toContain("where");
    expect(await session.takeOver()).toBe(true);
    expect(world.service.inspect(session.attemptId)!.record.answers[3]).toEqual({
      kind: "text",
      text: "where",
    });
    expect(session.snapshot().status).toBe("saved");
  });

  it("shows another device's answer equal to a send of its own the service refused", async () => {
    const world = makeWorld();
    const session = await startClassTest(world);
    const save = world.gateway.save;
    // While the batch with "no" is out, the student changes to "yes" and another device takes
    // over and saves "no": the batch is then refused, so the service's "no" is not this device's.
    world.gateway.save = async (...args) => {
      world.gateway.save = save;
      await session.answer(2, yes);
      world.service.otherDeviceTakeOver(session.attemptId);
      world.service.otherDeviceSave(session.attemptId, [{ itemIndex: 2, answer: no }]);
      return save(...args);
    };
    await session.answer(2, no);
    await session.flush();
    expect(session.snapshot().failure).toBe("lease_lost");
    expect(await session.takeOver()).toBe(true);
    expect(session.snapshot().conflicts?.answers).toEqual([
      { itemIndex: 2, deviceAnswer: yes, serverAnswer: no },
    ]);
    expect(world.service.inspect(session.attemptId)!.record.answers[2]).toEqual(no);
    expect(await session.resolveConflicts("device")).toBe(true);
    expect(world.service.inspect(session.attemptId)!.record.answers[2]).toEqual(yes);
  });

  // The save of "yes" lands but its reply is lost; another device then takes over and sets the
  // question back. Nothing tells this device its "yes" ever stood, so it must ask, not resend.
  it.each([
    ["learning of the takeover from a refused save", false],
    ["after a restart", true],
  ])(
    "asks about an answer another device set back after its save landed unanswered, %s",
    async (_, restart) => {
      const world = makeWorld();
      let session = await startClassTest(world);
      world.handler.faults.push({ match: { method: "PATCH" }, action: { kind: "drop_after" } });
      await session.answer(2, yes);
      await session.flush();
      expect(session.snapshot().status).toBe("offline");
      world.service.otherDeviceTakeOver(session.attemptId);
      world.service.otherDeviceSave(session.attemptId, [{ itemIndex: 2, answer: null }]);
      if (restart) {
        session.dispose();
        session = await world.open(session.attemptId);
      } else await session.flush();
      expect(session.snapshot().failure).toBe("lease_lost");
      expect(await session.takeOver()).toBe(true);
      expect(session.snapshot().conflicts?.answers).toEqual([
        { itemIndex: 2, deviceAnswer: yes, serverAnswer: null },
      ]);
      expect(world.service.inspect(session.attemptId)!.record.answers[2]).toBeNull();
    },
  );

  it("takes a revision conflict from a duplicated save as its own landing, not another's", async () => {
    const world = makeWorld();
    const session = await startClassTest(world);
    const save = world.gateway.save;
    // Both copies of the batch with "no" reach the service and the second one's refusal comes
    // back; meanwhile the student changes to "yes" and another device takes over, writing nothing.
    world.handler.faults.push({
      match: { method: "PATCH" },
      action: { kind: "duplicate", respondWith: "second" },
    });
    world.gateway.save = async (...args) => {
      world.gateway.save = save;
      await session.answer(2, yes);
      const res = await save(...args);
      world.service.otherDeviceTakeOver(session.attemptId);
      return res;
    };
    await session.answer(2, no);
    await session.flush();
    expect(session.snapshot().failure).toBe("lease_lost");
    expect(await session.takeOver()).toBe(true);
    expect(session.snapshot().conflicts).toBeNull();
    expect(world.service.inspect(session.attemptId)!.record.answers[2]).toEqual(yes);
  });

  it("closes on a submitted attempt, keeps the receipt and removes local records", async () => {
    const world = makeWorld();
    const session = await startClassTest(world);
    world.service.submit("sch_demo", session.attemptId, "mem_stu_1");
    await session.answer(0, { kind: "options", optionIds: ["c"] });
    await session.flush();
    const snap = session.snapshot();
    expect(snap.closed).toBe(true);
    expect(snap.receipt?.state).toBe("submitted");
    expect([...world.store.data.keys()].filter((k) => k.includes(session.attemptId))).toEqual([]);
  });
});

describe("deadline on the service's clock", () => {
  it("judges the time left by the service even with the device clock hours off", async () => {
    const world = makeWorld();
    const skew = 5 * 3600000;
    const session = await startClassTest(world, { now: () => Date.now() + skew });
    const left = session.remaining()!;
    expect(left).toBeGreaterThan(59 * 60000);
    expect(left).toBeLessThanOrEqual(60 * 60000);
  });

  it("gives screens a view stamped with the service's time now, not that of the read", async () => {
    const world = makeWorld();
    let local = Date.now();
    const session = await startClassTest(world, { now: () => local });
    local += 10 * 60000;
    const { view } = session.snapshot();
    const left = Date.parse(view.attempt.expiresAt!) - Date.parse(view.serverTime);
    expect(left).toBe(session.remaining());
    expect(left).toBeLessThanOrEqual(50 * 60000);
  });

  it("stays open at the local zero when the service has extended the test", async () => {
    const world = makeWorld();
    const session = await startClassTest(world);
    world.service.extend(session.attemptId, 10);
    world.service.advanceClock(60 * 60000 - 1000);
    const outcome = await session.finishAtDeadline();
    expect(outcome.state).toBe("open");
    expect(session.remaining()!).toBeGreaterThan(9 * 60000);
    world.service.advanceClock(11 * 60000);
    const closed = await session.finishAtDeadline();
    expect(closed).toMatchObject({ state: "closed", receipt: { state: "expired" } });
  });
});

describe("device copy on open", () => {
  it("ignores a damaged copy and a copy of another membership", async () => {
    for (const text of [
      "{not json",
      JSON.stringify({
        answers: [{ itemIndex: 0, answer: { kind: "boolean", value: true } }],
        membershipId: "mem_other",
      }),
    ]) {
      const world = makeWorld();
      const first = await startClassTest(world);
      const key = `vx.answers.${first.attemptId}`;
      first.dispose();
      await world.store.set(key, text);
      const session = await world.open(first.attemptId);
      await session.flush();
      expect(session.snapshot().answers[0]).toBeNull();
      expect(session.snapshot().status).toBe("saved");
    }
  });

  it.each([
    ["cannot be written", [{ kind: "fail_set" }, { kind: "fail_remove" }]],
    ["does not answer in time", [{ kind: "hang" }]],
  ] as const)(
    "sends the answer even when the device copy %s, and says saved only once the copy is right",
    async (_, kinds) => {
      let now = 1_000_000;
      const world = makeWorld();
      const session = await startClassTest(world, {
        now: () => now,
        random: () => 0,
        storeTimeoutMs: 20,
      });
      const key = deviceCopyKey(session.attemptId);
      world.store.faults.push(...kinds.map(({ kind }) => ({ prefix: key, kind })));
      expect(await session.answer(0, { kind: "options", optionIds: ["d"] })).toBe(false);
      await session.flush();
      expect(world.service.inspect(session.attemptId)!.record.answers[0]).toEqual({
        kind: "options",
        optionIds: ["d"],
      });
      // The copy could not be removed after the save either, so it is stale until written again.
      expect(session.snapshot()).toMatchObject({ localPersistenceError: true, status: "unsaved" });
      world.store.heal();
      await session.retryIfDue();
      expect(session.snapshot().status).toBe("unsaved");
      now += 1000;
      await session.retryIfDue();
      expect(session.snapshot()).toMatchObject({ localPersistenceError: false, status: "saved" });
      expect(world.store.data.has(key)).toBe(false);
    },
  );
});

describe("a device copy longer than the store takes in one value", () => {
  it("is kept in parts, comes back whole after a restart, and goes once everything is saved", async () => {
    const world = makeWorld();
    const program = world.service.seed.questions.find((q) => q.body.type === "programming")!;
    const questions = Array.from({ length: 150 }, (_, i) => ({
      ...program,
      questionId: `q_long${i}`,
      versionId: `v_long${i}`,
    }));
    const attemptId = world.service.createAttempt({
      purpose: "practice",
      questions,
      durationMs: null,
    }).id;
    const first = await world.open(attemptId);
    // 5,000 Devanagari characters are 15,000 bytes: 150 of them outgrow one stored value.
    const text = (i: number) => `${i} ${"उत्तर ".repeat(1000)}`.slice(0, 5000);
    for (let i = 0; i < 150; i++)
      expect(await first.answer(i, { kind: "text", text: text(i) })).toBe(true);
    expect(first.snapshot().localPersistenceError).toBe(false);
    first.dispose();

    const session = await world.open(attemptId);
    expect(session.snapshot().answers).toEqual(
      questions.map((_, i) => ({ kind: "text", text: text(i) })),
    );
    await session.flush();
    expect(world.service.inspect(attemptId)!.record.answers[149]).toEqual({
      kind: "text",
      text: text(149),
    });
    expect(session.snapshot().status).toBe("saved");
    expect([...world.store.data.keys()].filter((k) => k.startsWith("vx.answer"))).toEqual([]);
  });
});

describe("the paper changing while the attempt is open", () => {
  const short = { kind: "text" as const, text: "a short answer" };
  const offline = { match: { method: "PATCH" }, action: { kind: "drop_before" as const } };

  it("moves a waiting answer with its question, never onto the question now in its place", async () => {
    const world = makeWorld();
    const session = await startClassTest(world);
    world.handler.faults.push(offline);
    await session.answer(5, short);
    await session.flush();
    expect(session.snapshot().status).toBe("offline");
    world.service.changeItems(session.attemptId, { kind: "remove", index: 4 });
    await session.flush();
    const record = world.service.inspect(session.attemptId)!.record;
    expect(record.items[5]!.responseType).toBe("programming");
    expect(record.answers[4]).toEqual(short);
    expect(record.answers[5]).toBeNull();
    expect(session.snapshot()).toMatchObject({ status: "saved", notKept: [] });
    expect(session.snapshot().answers[4]).toEqual(short);
  });

  it("shows an answer whose question was removed until the student has seen it", async () => {
    const world = makeWorld();
    const session = await startClassTest(world);
    const removed = session.view.questions[3]!;
    world.handler.faults.push(offline);
    await session.answer(3, short);
    await session.answer(0, { kind: "options", optionIds: ["b"] });
    await session.flush();
    world.service.changeItems(session.attemptId, { kind: "remove", index: 3 });
    await session.flush();
    const record = world.service.inspect(session.attemptId)!.record;
    expect(record.answers[0]).toEqual({ kind: "options", optionIds: ["b"] });
    expect(record.answers.some((a) => a !== null && a.kind === "text")).toBe(false);
    expect(session.snapshot().notKept).toEqual([
      { itemIndex: null, question: removed, answer: short },
    ]);
    expect(session.snapshot().status).toBe("unsaved");
    expect(copiedNotKept(world, session.attemptId)).toEqual([short]);
    expect(await session.dismissNotKept()).toBe(true);
    expect(session.snapshot()).toMatchObject({ status: "saved", notKept: [] });
    expect(world.store.data.has(deviceCopyKey(session.attemptId))).toBe(false);
  });

  it("writes the device copy for the new paper when the moved answer was the only one waiting", async () => {
    const world = makeWorld();
    const session = await startClassTest(world);
    await session.answer(0, { kind: "options", optionIds: ["b"] });
    await session.flush();
    // Answered on the paper the screen still shows: the refusal's re-read brings the change.
    world.service.changeItems(session.attemptId, { kind: "remove", index: 3 });
    await session.answer(3, short);
    await session.flush();
    await session.retryIfDue();
    const copy = parseDeviceCopy(world.store.data.get(deviceCopyKey(session.attemptId))!)!;
    expect(copy.versionIds).toEqual(session.view.attempt.items.map((x) => x.versionId));
    expect(copy.answers).toEqual([]);
    expect(copiedNotKept(world, session.attemptId)).toEqual([short]);
  });

  it("after a restart keeps the answers of unchanged questions and names the one that changed", async () => {
    const world = makeWorld();
    const first = await startClassTest(world);
    world.handler.faults.push(offline);
    await first.answer(0, { kind: "options", optionIds: ["c"] });
    await first.answer(2, { kind: "boolean", value: true });
    await first.answer(5, short);
    await first.flush();
    first.dispose();
    world.service.changeItems(first.attemptId, { kind: "newVersion", index: 5 });

    const session = await world.open(first.attemptId);
    expect(session.writerGranted).toBe(true);
    expect(session.snapshot().notKept).toEqual([{ itemIndex: 5, question: null, answer: short }]);
    await session.flush();
    const record = world.service.inspect(first.attemptId)!.record;
    expect(record.answers[0]).toEqual({ kind: "options", optionIds: ["c"] });
    expect(record.answers[2]).toEqual({ kind: "boolean", value: true });
    expect(record.answers[5]).toBeNull();
  });
});

function copiedNotKept(world: World, attemptId: string) {
  const text = world.store.data.get(deviceCopyKey(attemptId));
  return text === undefined ? undefined : parseDeviceCopy(text)?.notKept?.map((n) => n.answer);
}

// The answer the device copy keeps for an item, or undefined when it keeps none.
function copiedAnswer(world: World, attemptId: string, index: number) {
  const text = world.store.data.get(deviceCopyKey(attemptId));
  return text === undefined
    ? undefined
    : parseDeviceCopy(text)?.answers.find((a) => a.itemIndex === index)?.answer;
}

describe("a restart while a save sent without a device copy is still out", () => {
  const older = { kind: "boolean" as const, value: true };
  const newer = { kind: "boolean" as const, value: false };

  // The student's answer to item 2 is saved; the student then changes it while no device copy can
  // be written (with `copyKeepsOlder`, the copy could not be removed after the first save either).
  // The app goes down the moment the change's save leaves; that save is held in transit until
  // `land`, and the reopened session reads the attempt meanwhile.
  async function restartWithSaveOut(copyKeepsOlder: boolean) {
    const world = makeWorld();
    const first = await startClassTest(world);
    const key = deviceCopyKey(first.attemptId);
    if (copyKeepsOlder) world.store.faults.push({ prefix: key, kind: "fail_remove" });
    await first.answer(2, older);
    await first.flush();
    expect(copiedAnswer(world, first.attemptId, 2)).toEqual(copyKeepsOlder ? older : undefined);
    world.store.faults.push(
      { prefix: key, kind: "fail_set" },
      { prefix: key, kind: "fail_remove" },
    );
    let land = () => {};
    const inTransit = new Promise<void>((resolve) => (land = resolve));
    let left = () => {};
    const leaving = new Promise<void>((resolve) => (left = resolve));
    const save = world.gateway.save;
    world.gateway.save = async (...args) => {
      world.gateway.save = save;
      first.dispose();
      left();
      await inTransit;
      return save(...args);
    };
    expect(await first.answer(2, newer)).toBe(false);
    const out = first.flush();
    await leaving;
    world.store.heal();
    const reopened = await world.open(first.attemptId);
    return {
      world,
      reopened,
      land: async () => {
        land();
        await out;
      },
    };
  }

  it.each([
    ["holds nothing for the item", "before", false, newer],
    ["holds nothing for the item", "after", false, older],
    ["still holds the older answer the service has", "before", true, newer],
    ["still holds the older answer the service has", "after", true, older],
  ] as const)(
    "with a copy that %s, a save landing %s the reopened session's first save ends on the screen",
    async (_, lands, copyKeepsOlder, expected) => {
      const { world, reopened, land } = await restartWithSaveOut(copyKeepsOlder);
      expect(reopened.snapshot().answers[2]).toEqual(older);
      // The earlier save may still land, so the reopened session does not claim saved yet.
      expect(reopened.snapshot().status).toBe("unsaved");
      if (lands === "before") await land();
      await reopened.flush();
      if (lands === "after") await land();
      const snap = reopened.snapshot();
      expect(snap.conflicts).toBeNull();
      expect(snap.status).toBe("saved");
      expect(snap.answers[2]).toEqual(expected);
      expect(world.service.inspect(reopened.attemptId)!.record.answers[2]).toEqual(expected);
    },
  );
});

describe("typing when the lease is lost", () => {
  const given = { kind: "text" as const, text: "answer 549" };
  const typed = { kind: "text" as const, text: "ans" };

  // Another device takes over while the student is part way through typing over a saved answer;
  // the commit that would follow the typing is refused, since the lease is gone.
  async function typeThenLoseLease(keystrokeSaved: boolean) {
    const world = makeWorld();
    const session = await startClassTest(world);
    await session.answer(5, given);
    await session.flush();
    session.stageAnswer(5, typed);
    if (keystrokeSaved) await session.flush();
    world.service.otherDeviceTakeOver(session.attemptId);
    await session.answer(0, { kind: "options", optionIds: ["a"] });
    await session.flush();
    expect(session.snapshot().failure).toBe("lease_lost");
    expect(await session.answer(5, { kind: "text", text: "answer 5490" })).toBe(false);
    return { world, session };
  }

  it.each([
    ["refused with the old epoch", false],
    ["saved before the lease was lost", true],
  ])(
    "keeps the draft on screen, and a takeover restores the last committed answer when the keystroke was %s",
    async (_, keystrokeSaved) => {
      const { world, session } = await typeThenLoseLease(keystrokeSaved);
      expect(session.snapshot().answers[5]).toEqual(typed);
      expect(copiedAnswer(world, session.attemptId, 5)).not.toEqual(typed);
      expect(await session.takeOver()).toBe(true);
      expect(session.snapshot().answers[5]).toEqual(given);
      const record = world.service.inspect(session.attemptId)!.record;
      expect(record.answers[5]).toEqual(given);
      expect(record.answers[0]).toEqual({ kind: "options", optionIds: ["a"] });
      expect(session.snapshot().status).toBe("saved");
    },
  );

  it("a restart after the loss shows the committed answer, even when the last copy could not be written", async () => {
    for (const copyFails of [false, true]) {
      const world = makeWorld();
      const session = await startClassTest(world);
      await session.answer(3, given);
      await session.flush();
      const key = `vx.answers.${session.attemptId}`;
      // The copy written just before the keystroke goes out is the last one that reaches the store.
      world.store.onWrite = (k) => {
        if (!copyFails || k !== key || copiedAnswer(world, session.attemptId, 3) === undefined)
          return;
        world.store.faults.push(
          { prefix: key, kind: "fail_set" },
          { prefix: key, kind: "fail_remove" },
        );
      };
      session.stageAnswer(3, typed);
      world.service.otherDeviceTakeOver(session.attemptId);
      await session.flush();
      expect(copiedAnswer(world, session.attemptId, 3)).toEqual(copyFails ? typed : undefined);
      session.dispose();
      world.store.heal();
      const reopened = await world.open(session.attemptId);
      expect(reopened.writerGranted).toBe(false);
      expect(reopened.snapshot().answers[3]).toEqual(given);
      expect(await reopened.takeOver()).toBe(true);
      expect(world.service.inspect(session.attemptId)!.record.answers[3]).toEqual(given);
    }
  });
});

describe("typing on a question another device changes", () => {
  const given = { kind: "text" as const, text: "answer 904" };
  const typed = { kind: "text" as const, text: "ans" };
  const theirs = { kind: "text" as const, text: "their answer" };

  it.each(["server", "device"] as const)(
    "offers the answer given, keeps the draft on screen uncommitted, and choosing %s ends it",
    async (choice) => {
      const world = makeWorld();
      const attemptId = classTest(world, { purpose: "practice", durationMs: null });
      const session = await world.open(attemptId);
      await session.answer(5, given);
      await session.flush();
      session.stageAnswer(5, typed);
      world.service.otherDeviceSave(attemptId, [{ itemIndex: 5, answer: theirs }]);
      await session.flush();
      const snap = session.snapshot();
      expect(snap.conflicts?.answers).toEqual([
        { itemIndex: 5, deviceAnswer: given, serverAnswer: theirs },
      ]);
      expect(snap.answers[5]).toEqual(typed);
      // The commit after the pause in typing does not happen while the student chooses.
      expect(await session.answer(5, typed)).toBe(false);
      expect(copiedAnswer(world, attemptId, 5)).not.toEqual(typed);
      expect(await session.resolveConflicts(choice)).toBe(true);
      const kept = choice === "server" ? theirs : given;
      expect(session.snapshot().answers[5]).toEqual(kept);
      expect(world.service.inspect(attemptId)!.record.answers[5]).toEqual(kept);
      expect(session.snapshot().status).toBe("saved");
    },
  );
});

describe("a restart after saves the device copy could not follow", () => {
  const older = { kind: "text" as const, text: "a loop repeats" };
  const newer = { kind: "text" as const, text: "a loop repeats while its condition holds" };

  // The student fills in the blank (the copy keeps it); the store then fails, and the student's
  // change of the same answer is only in memory when the app goes down.
  async function changeWhileStoreFails(world: World, session: AttemptSession, blank: number) {
    const key = deviceCopyKey(session.attemptId);
    // As the player does on opening: the first save shuts out any earlier run's.
    await session.flush();
    expect(await session.answer(blank, older)).toBe(true);
    world.store.faults.push(
      { prefix: key, kind: "fail_set" },
      { prefix: key, kind: "fail_remove" },
    );
    expect(await session.answer(blank, newer)).toBe(false);
    await session.flush();
    session.dispose();
    world.store.heal();
    expect(copiedAnswer(world, session.attemptId, blank)).toEqual(older);
    return world.open(session.attemptId);
  }

  it("a class test shows the newer answer this device saved, with no conflict to choose", async () => {
    const world = makeWorld();
    const first = await startClassTest(world);
    const reopened = await changeWhileStoreFails(world, first, 3);
    expect(reopened.snapshot().conflicts).toBeNull();
    expect(reopened.snapshot().answers[3]).toEqual(newer);
    await reopened.flush();
    expect(reopened.snapshot().status).toBe("saved");
    expect(world.service.inspect(first.attemptId)!.record.answers[3]).toEqual(newer);
  });

  it("a class test whose copy predates every save of its run still asks nothing about its own two saves", async () => {
    const world = makeWorld();
    const first = await startClassTest(world);
    const key = deviceCopyKey(first.attemptId);
    // The copy keeps the older answer, written before any save of this run went through.
    expect(await first.answer(3, older)).toBe(true);
    world.store.faults.push(
      { prefix: key, kind: "fail_set" },
      { prefix: key, kind: "fail_remove" },
    );
    await first.flush();
    expect(await first.answer(3, newer)).toBe(false);
    await first.flush();
    first.dispose();
    world.store.heal();
    expect(copiedAnswer(world, first.attemptId, 3)).toEqual(older);
    const reopened = await world.open(first.attemptId);
    expect(reopened.snapshot().conflicts).toBeNull();
    expect(reopened.snapshot().answers[3]).toEqual(newer);
    await reopened.flush();
    expect(world.service.inspect(first.attemptId)!.record.answers[3]).toEqual(newer);
  });

  it("practice sends nothing no device copy holds, so the reopened copy is never behind the service", async () => {
    const world = makeWorld();
    const first = await world.open("att_p1");
    const reopened = await changeWhileStoreFails(world, first, 2);
    expect(world.service.inspect("att_p1")!.record.answers[2]).toBeNull();
    expect(reopened.snapshot().conflicts).toBeNull();
    expect(reopened.snapshot().answers[2]).toEqual(older);
  });

  it("practice still raises the conflict when another device changed the answer meanwhile", async () => {
    const world = makeWorld();
    const first = await world.open("att_p1");
    await first.answer(2, older);
    first.dispose();
    world.service.otherDeviceSave("att_p1", [{ itemIndex: 2, answer: newer }]);
    const reopened = await world.open("att_p1");
    expect(reopened.snapshot().conflicts?.answers).toEqual([
      { itemIndex: 2, deviceAnswer: older, serverAnswer: newer },
    ]);
  });
});

describe("count marks kept over a restart", () => {
  it("keeps the student's tick that another device's tick happens to match, beside one still unsent", async () => {
    const world = makeWorld();
    const attemptId = classTest(world, { purpose: "practice", durationMs: null });
    let session = await world.open(attemptId);
    // Items 5 and 6 form a group where one answer counts. The tick of 6 goes out and no reply
    // comes; another device ticks 5; here the student moves the tick from 6 to 5 offline.
    world.handler.faults.push({ match: { method: "PATCH" }, action: { kind: "drop_before" } });
    expect(await session.markCounted(6, true)).toBeNull();
    await session.flush();
    world.service.otherDeviceSave(attemptId, [], [{ itemIndex: 5, counted: true }]);
    expect(await session.markCounted(6, false)).toBeNull();
    expect(await session.markCounted(5, true)).toBeNull();
    session.dispose();
    session = await world.open(attemptId);
    expect(session.snapshot().conflicts).toBeNull();
    expect(session.snapshot().marked).toEqual([5]);
    await session.flush();
    expect(session.snapshot().status).toBe("saved");
    expect(world.service.inspect(attemptId)!.record.countMarked).toEqual([5]);
  });
});

describe("an attempt closed elsewhere", () => {
  it.each([
    ["the one-second tick", (s: AttemptSession) => s.retryIfDue()],
    ["pressing Submit", (s: AttemptSession) => s.submit()],
  ])(
    "locks at once and reaches the receipt through %s after the reload met a network blip",
    async (_, next) => {
      let now = 1_000_000;
      const world = makeWorld();
      const session = await startClassTest(world, { now: () => now, random: () => 0 });
      world.service.submit("sch_demo", session.attemptId, "mem_stu_1");
      const blip = { kind: "drop_before" as const };
      world.handler.faults.push(
        { match: { method: "GET", path: "/receipt" }, action: blip },
        { match: { method: "GET" }, action: blip },
      );
      await session.answer(0, { kind: "options", optionIds: ["a"] });
      await session.flush();
      expect(session.snapshot()).toMatchObject({
        closed: false,
        failure: "attempt_closed",
        status: "blocked",
      });
      expect(await session.answer(1, { kind: "options", optionIds: ["a", "b"] })).toBe(false);
      now += 1000;
      await next(session);
      expect(session.snapshot()).toMatchObject({ closed: true, receipt: { state: "submitted" } });
      expect(world.store.data.has(deviceCopyKey(session.attemptId))).toBe(false);
    },
  );

  it("leads a player that lost the test to another device to the receipt once that device hands it in", async () => {
    let now = 1_000_000;
    const world = makeWorld();
    const session = await startClassTest(world, { now: () => now, random: () => 0 });
    world.service.otherDeviceTakeOver(session.attemptId);
    await session.answer(0, { kind: "options", optionIds: ["a"] });
    await session.flush();
    expect(session.snapshot()).toMatchObject({ closed: false, failure: "lease_lost" });
    world.service.submit("sch_demo", session.attemptId, "mem_stu_1");
    world.handler.faults.push({ match: { method: "GET" }, action: { kind: "drop_before" } });
    for (let tick = 0; tick < 65 && !session.snapshot().closed; tick++) {
      now += 1000;
      await session.retryIfDue();
    }
    expect(session.snapshot()).toMatchObject({ closed: true, receipt: { state: "submitted" } });
    expect(world.store.data.has(deviceCopyKey(session.attemptId))).toBe(false);
    expect(world.store.data.has(`vx.writerGrant.${session.attemptId}`)).toBe(false);
  });

  it("saves again when the reload finds the attempt still open", async () => {
    let now = 1_000_000;
    const world = makeWorld();
    const session = await startClassTest(world, { now: () => now, random: () => 0 });
    world.handler.faults.push({
      match: { method: "PATCH" },
      action: { kind: "respond", status: 409, code: "ATTEMPT_CLOSED" },
    });
    await session.answer(0, { kind: "options", optionIds: ["a"] });
    await session.flush();
    expect(session.snapshot().closed).toBe(false);
    now += 1000;
    await session.retryIfDue();
    expect(session.snapshot().status).toBe("saved");
    expect(world.service.inspect(session.attemptId)!.record.answers[0]).toEqual({
      kind: "options",
      optionIds: ["a"],
    });
  });
});

describe("a submit whose answer never came", () => {
  it.each([
    ["reaches the receipt once a read shows it landed", "drop_after", true],
    ["stays open for another try when it never arrived", "drop_before", false],
  ] as const)("%s", async (_, lost, landed) => {
    let now = 1_000_000;
    const world = makeWorld();
    const session = await startClassTest(world, { now: () => now, random: () => 0 });
    world.handler.faults.push(
      { match: { method: "POST", path: "/submit" }, action: { kind: lost } },
      // The connection is still down for the first read.
      { match: { method: "GET" }, action: { kind: "drop_before" } },
    );
    expect(await session.submit()).toBeNull();
    expect(world.service.inspect(session.attemptId)!.record.state).toBe(
      landed ? "submitted" : "in_progress",
    );
    const reads = vi.spyOn(world.gateway, "get");
    for (let tick = 0; tick < 10; tick++) {
      now += 1000;
      await session.retryIfDue();
    }
    expect(session.snapshot()).toMatchObject(
      landed
        ? { closed: true, receipt: { state: "submitted" } }
        : { closed: false, status: "saved" },
    );
    // Once a read has told, the tick stops asking.
    expect(reads).toHaveBeenCalledTimes(landed ? 3 : 2);
    expect(world.store.data.has(`vx.writerGrant.${session.attemptId}`)).toBe(!landed);
  });
});

describe("a save from before a restart landing late", () => {
  it("is this device's own under the same lease: no conflict, and the reopened screen's answer is saved", async () => {
    const world = makeWorld();
    const first = await startClassTest(world);
    const key = deviceCopyKey(first.attemptId);
    const shown = { kind: "text" as const, text: "primary key" };
    const later = { kind: "text" as const, text: "foreign key" };
    // The copy keeps the first answer, unsent; the change is sent while no copy can be written,
    // and the app goes down the moment it leaves.
    expect(await first.answer(3, shown)).toBe(true);
    world.store.faults.push(
      { prefix: key, kind: "fail_set" },
      { prefix: key, kind: "fail_remove" },
    );
    let land = () => {};
    const inTransit = new Promise<void>((resolve) => (land = resolve));
    let left = () => {};
    const leaving = new Promise<void>((resolve) => (left = resolve));
    const save = world.gateway.save;
    world.gateway.save = async (...args) => {
      world.gateway.save = save;
      first.dispose();
      left();
      await inTransit;
      return save(...args);
    };
    expect(await first.answer(3, later)).toBe(false);
    const out = first.flush();
    await leaving;
    world.store.heal();
    const reopened = await world.open(first.attemptId);
    expect(reopened.snapshot().answers[3]).toEqual(shown);
    land();
    await out;
    expect(world.service.inspect(first.attemptId)!.record.answers[3]).toEqual(later);
    await reopened.flush();
    expect(reopened.snapshot().conflicts).toBeNull();
    expect(reopened.snapshot().status).toBe("saved");
    expect(world.service.inspect(first.attemptId)!.record.answers[3]).toEqual(shown);
  });
});

describe("a restart while an earlier send is still out", () => {
  it.each<
    [
      string,
      (s: AttemptSession) => Promise<unknown>,
      (s: AttemptSession) => Promise<unknown>,
      (r: { answers: unknown[]; countMarked: number[] }) => unknown,
      unknown,
    ]
  >([
    [
      "an answer cleared",
      (s) => s.answer(0, { kind: "options", optionIds: ["a"] }),
      (s) => s.answer(0, null),
      (r) => r.answers[0] ?? null,
      null,
    ],
    [
      "a count mark taken back",
      (s) => s.markCounted(5, true),
      (s) => s.markCounted(5, false),
      (r) => r.countMarked.includes(5),
      false,
    ],
  ])(
    "keeps %s while the send before it was on its way, however late that lands",
    async (_, give, undo, read, expected) => {
      const world = makeWorld();
      const first = await startClassTest(world);
      await first.flush();
      let land = () => {};
      const inTransit = new Promise<void>((resolve) => (land = resolve));
      let left = () => {};
      const leaving = new Promise<void>((resolve) => (left = resolve));
      const save = world.gateway.save;
      world.gateway.save = async (...args) => {
        world.gateway.save = save;
        left();
        await inTransit;
        return save(...args);
      };
      await give(first);
      const out = first.flush();
      await leaving;
      // Taken back while the first send is out; the copy holds both, and the app goes down.
      await undo(first);
      first.dispose();
      const reopened = await world.open(first.attemptId);
      land();
      await out;
      await reopened.flush();
      const record = world.service.inspect(first.attemptId)!.record;
      expect(read(record)).toEqual(expected);
      expect(reopened.snapshot()).toMatchObject({ conflicts: null, status: "saved" });
    },
  );
});

describe("the computer's clock changing during a test", () => {
  it("a clock set back hours does not hold a retry back", async () => {
    let now = 1_000_000_000;
    const world = makeWorld();
    const session = await startClassTest(world, { now: () => now, random: () => 0 });
    world.handler.faults.push({ match: { method: "PATCH" }, action: { kind: "drop_before" } });
    await session.answer(0, { kind: "options", optionIds: ["b"] });
    await session.flush();
    expect(session.snapshot().status).toBe("offline");
    now -= 3 * 3600000;
    await session.retryIfDue();
    expect(session.snapshot().status).toBe("saved");
  });

  it("takes the service's clock again when the computer's clock jumps", async () => {
    let now = Date.now();
    const world = makeWorld();
    const session = await startClassTest(world, { now: () => now });
    await session.retryIfDue();
    now += 5 * 3600000;
    expect(session.remaining()).toBe(0);
    await session.retryIfDue();
    expect(session.remaining()!).toBeGreaterThan(59 * 60000);
  });

  it.each([5000, 90000])(
    "a clock set back %i ms shows no time back, and the service's clock is read again",
    async (step) => {
      let now = Date.now();
      const world = makeWorld();
      const session = await startClassTest(world, { now: () => now });
      await session.retryIfDue();
      const before = session.remaining()!;
      now -= step;
      expect(session.remaining()!).toBeLessThanOrEqual(before);
      const reads = world.service.inspect(session.attemptId)!.log.length;
      await session.retryIfDue();
      expect(world.service.inspect(session.attemptId)!.log.length).toBeGreaterThan(reads);
      expect(Math.abs(session.remaining()! - before)).toBeLessThan(1000);
    },
  );

  it("notices a jump made before the first tick after opening", async () => {
    let now = Date.now();
    const world = makeWorld();
    const session = await startClassTest(world, { now: () => now });
    now += 5 * 3600000;
    await session.retryIfDue();
    expect(session.remaining()!).toBeGreaterThan(59 * 60000);
  });
});

describe("a copy written before this device's earlier saves were shut out", () => {
  it("keeps the newer answer given after a restart over an older save that landed later", async () => {
    const world = makeWorld();
    const first = await startClassTest(world);
    const key = deviceCopyKey(first.attemptId);
    const older = { kind: "text" as const, text: "a table" };
    const newer = { kind: "text" as const, text: "a relation" };
    // The older answer leaves with no copy written, and the app goes down while it is out.
    world.store.faults.push(
      { prefix: key, kind: "fail_set" },
      { prefix: key, kind: "fail_remove" },
    );
    let land = () => {};
    const inTransit = new Promise<void>((resolve) => (land = resolve));
    let left = () => {};
    const leaving = new Promise<void>((resolve) => (left = resolve));
    const save = world.gateway.save;
    world.gateway.save = async (...args) => {
      world.gateway.save = save;
      first.dispose();
      left();
      await inTransit;
      return save(...args);
    };
    await first.answer(3, older);
    const out = first.flush();
    await leaving;
    world.store.heal();
    // The reopened session gets the newer answer into its copy, but none of its saves through.
    const second = await world.open(first.attemptId);
    world.handler.faults.push({ match: { method: "PATCH" }, action: { kind: "drop_before" } });
    world.handler.faults.push({ match: { method: "PATCH" }, action: { kind: "drop_before" } });
    await second.flush();
    expect(await second.answer(3, newer)).toBe(true);
    await second.flush();
    land();
    await out;
    second.dispose();
    const third = await world.open(first.attemptId);
    expect(third.snapshot().answers[3]).toEqual(newer);
    await third.flush();
    if (!third.snapshot().conflicts) {
      expect(world.service.inspect(first.attemptId)!.record.answers[3]).toEqual(newer);
    } else {
      expect(third.snapshot().conflicts?.answers).toEqual([
        { itemIndex: 3, deviceAnswer: newer, serverAnswer: older },
      ]);
    }
  });
});

describe("a restart after this device's own takeover that the copy could not follow", () => {
  it("holds the lease by the stored grant naming the service's epoch, not the copy's older one", async () => {
    const world = makeWorld();
    const first = await startClassTest(world);
    const key = deviceCopyKey(first.attemptId);
    const given = { kind: "text" as const, text: "a primary key" };
    world.handler.faults.push({ match: { method: "PATCH" }, action: { kind: "drop_before" } });
    expect(await first.answer(3, given)).toBe(true);
    await first.flush();
    first.dispose();
    // Opened read-only (as when the grant could not be stored), then taken over; the copy still
    // names the first epoch because rewriting it failed.
    world.store.data.delete(`vx.writerGrant.${first.attemptId}`);
    const readOnly = await world.open(first.attemptId);
    expect(readOnly.snapshot().status).toBe("blocked");
    world.store.faults.push(
      { prefix: key, kind: "fail_set" },
      { prefix: key, kind: "fail_remove" },
    );
    world.handler.faults.push({ match: { method: "PATCH" }, action: { kind: "drop_before" } });
    expect(await readOnly.takeOver()).toBe(true);
    readOnly.dispose();
    world.store.heal();
    expect(parseDeviceCopy(world.store.data.get(key)!)?.writerEpoch).toBe(1);

    const reopened = await world.open(first.attemptId);
    expect(reopened.writerGranted).toBe(true);
    expect(reopened.snapshot().failure).not.toBe("lease_lost");
    await reopened.flush();
    expect(reopened.snapshot().status).toBe("saved");
    expect(world.service.inspect(first.attemptId)!.record.answers[3]).toEqual(given);
  });
});

describe("a restart after a question of a choice group in conflict was removed", () => {
  it("raises no choice between marks that no longer mean what they did, as the open player would not", async () => {
    const world = makeWorld();
    const seed = world.service.seed;
    const asg = seed.assignments[0]!;
    const attemptId = world.service.createAttempt({
      purpose: "practice",
      questions: asg.sections
        .flatMap((s) => s.questionIds)
        .map((id) => seed.questions.find((q) => q.questionId === id)!),
      sections: asg.sections,
      choiceGroups: asg.choiceGroups,
      durationMs: null,
    }).id;
    const first = await world.open(attemptId);
    expect(await first.markCounted(5, true)).toBeNull();
    first.dispose();
    world.service.otherDeviceSave(attemptId, [], [{ itemIndex: 6, counted: true }]);
    const second = await world.open(attemptId);
    expect(second.snapshot().conflicts?.selections).toHaveLength(1);
    second.dispose();
    expect(world.service.changeItems(attemptId, { kind: "remove", index: 6 })).toBe(true);

    const third = await world.open(attemptId);
    expect(third.snapshot().conflicts).toBeNull();
    await third.flush();
    expect(world.service.inspect(attemptId)!.record.countMarked).toEqual([5]);
    expect(third.snapshot().status).toBe("saved");
  });
});

describe("taking the test back after a save whose reply was lost", () => {
  it("asks when another device set that answer back meanwhile, even with no read in between", async () => {
    const world = makeWorld();
    const session = await startClassTest(world);
    await session.flush();
    const mine = { kind: "text" as const, text: "a foreign key" };
    world.handler.faults.push({ match: { method: "PATCH" }, action: { kind: "drop_after" } });
    expect(await session.answer(3, mine)).toBe(true);
    await session.flush();
    expect(world.service.inspect(session.attemptId)!.record.answers[3]).toEqual(mine);
    // Another device takes over, sets the answer back and saves another; this device hears of
    // none of it before taking the test back.
    world.service.otherDeviceTakeOver(session.attemptId);
    world.service.otherDeviceSave(session.attemptId, [{ itemIndex: 3, answer: null }]);
    world.service.otherDeviceSave(session.attemptId, [{ itemIndex: 1, answer: null }]);
    expect(await session.takeOver()).toBe(true);
    expect(session.snapshot().conflicts?.answers).toEqual([
      { itemIndex: 3, deviceAnswer: mine, serverAnswer: null },
    ]);
    expect(world.service.inspect(session.attemptId)!.record.answers[3]).toBeNull();
  });
});
