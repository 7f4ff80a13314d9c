import { clearClosedAttempt } from "../player/localRecords";
import { classTest, makeWorld, startClassTest, type World } from "../attempt/testing/harness";
import { paperKey, paperPartsPrefix, parseHead, readPaper } from "./paperCopy";

const signedIn = "sess_1";
const owner = { paperOwner: async () => signedIn };

function paperKeys(world: World): string[] {
  return [...world.store.data.keys()].filter((k) => k.startsWith("vx.desktop.paper"));
}

describe("the paper kept beside the device copy", () => {
  it("is written when a class test opens, with its owner, questions and the service's clock", async () => {
    const world = makeWorld();
    const session = await startClassTest(world, owner);
    await session.persist();
    const stored = await readPaper(world.store, session.attemptId);
    expect(stored?.head).toMatchObject({
      signedIn,
      schoolId: "sch_demo",
      membershipId: "mem_stu_1",
      attemptId: session.attemptId,
    });
    expect(stored?.view.attempt.items).toEqual(session.view.attempt.items);
    expect(stored?.view.questions).toEqual(session.view.questions);
    expect(stored?.view.attempt.expiresAt).toBe(session.view.attempt.expiresAt);
    expect(stored?.head.clock.offsetMs).toBe(session.offsetMs);
  });

  it("keeps the service's answers current, so a test saved in full still shows them", async () => {
    const world = makeWorld();
    const session = await startClassTest(world, owner);
    await session.answer(0, { kind: "options", optionIds: ["b"] });
    await session.flush();
    expect(session.snapshot().status).toBe("saved");
    // Everything is saved: the device copy is gone, and the paper holds the answer instead.
    expect(world.store.data.has(`vx.answers.${session.attemptId}`)).toBe(false);
    const stored = await readPaper(world.store, session.attemptId);
    expect(stored?.view.attempt.answers[0]).toEqual({ kind: "options", optionIds: ["b"] });
    expect(stored?.view.attempt.revision).toBe(1);
  });

  it("is removed, not left behind the service, when its head cannot be brought up to date", async () => {
    const world = makeWorld();
    const session = await startClassTest(world, owner);
    await session.persist();
    expect(await readPaper(world.store, session.attemptId)).not.toBeNull();
    world.store.faults.push({ prefix: paperKey(session.attemptId), kind: "fail_set", times: 1 });
    await session.answer(0, { kind: "options", optionIds: ["b"] });
    await session.flush();
    expect(world.service.inspect(session.attemptId)!.record.revision).toBe(1);
    expect(await readPaper(world.store, session.attemptId)).toBeNull();
    // The next change writes it afresh, whole and current.
    await session.answer(0, { kind: "options", optionIds: ["c"] });
    await session.flush();
    const stored = await readPaper(world.store, session.attemptId);
    expect(stored?.view.attempt.answers[0]).toEqual({ kind: "options", optionIds: ["c"] });
    expect(stored?.view.attempt.revision).toBe(2);
  });

  it("is left to the newest player of the attempt: one replaced by it writes no more", async () => {
    const world = makeWorld();
    const replaced = await startClassTest(world, owner);
    await replaced.persist();
    const newest = await world.open(replaced.attemptId, owner);
    await newest.persist();
    const head = world.store.data.get(paperKey(replaced.attemptId));
    // The replaced player commits a last answer as it goes; the service takes it.
    await replaced.answer(0, { kind: "options", optionIds: ["b"] });
    await replaced.flush();
    expect(world.service.inspect(replaced.attemptId)!.record.revision).toBe(1);
    expect(world.store.data.get(paperKey(replaced.attemptId))).toBe(head);
  });

  it("fits a paper of 200 questions by writing it in parts, and reads it back whole", async () => {
    const world = makeWorld();
    const one = world.service.seed.questions[0]!;
    const questions = Array.from({ length: 200 }, (_, i) => ({
      ...structuredClone(one),
      questionId: `q_long_${i}`,
    }));
    const sections = [{ sectionId: "sec_a", questionIds: questions.map((q) => q.questionId) }];
    const attemptId = classTest(world, { questions, sections, choiceGroups: [] });
    world.store.valueUnits = 4096;
    const session = await world.open(attemptId, owner);
    await session.persist();
    const head = parseHead(world.store.data.get(paperKey(attemptId)) ?? null);
    expect(head?.parts.count).toBeGreaterThan(1);
    const stored = await readPaper(world.store, attemptId);
    expect(stored?.view.attempt.items).toHaveLength(200);
    expect(stored?.view.questions).toEqual(session.view.questions);
  });

  it("is not kept without a sign-in to tie it to, nor for practice", async () => {
    const world = makeWorld();
    const unowned = await startClassTest(world, { paperOwner: async () => null });
    await unowned.persist();
    const practice = await world.open(
      classTest(world, { purpose: "practice", durationMs: null }),
      owner,
    );
    await practice.persist();
    expect(paperKeys(world)).toEqual([]);
  });

  it("goes with the attempt when it is handed in, leaving no part behind", async () => {
    const world = makeWorld();
    const session = await startClassTest(world, owner);
    await session.persist();
    expect(paperKeys(world).length).toBeGreaterThan(1);
    expect(await session.submit()).not.toBeNull();
    expect(paperKeys(world)).toEqual([]);
  });

  it("goes when the player finds the attempt closed", async () => {
    const world = makeWorld();
    const session = await startClassTest(world, owner);
    await session.persist();
    session.dispose();
    await clearClosedAttempt(world.store, session.attemptId);
    expect(paperKeys(world)).toEqual([]);
  });

  it("replaces the parts an earlier run left when the test is opened again", async () => {
    const world = makeWorld();
    const first = await startClassTest(world, owner);
    await first.persist();
    first.dispose();
    const again = await world.open(first.attemptId, owner);
    await again.persist();
    const head = parseHead(world.store.data.get(paperKey(first.attemptId)) ?? null);
    const parts = [...world.store.data.keys()].filter((k) => k.startsWith(paperPartsPrefix));
    expect(parts).toHaveLength(head!.parts.count);
  });
});
