import { makeWorld, startClassTest } from "./testing/harness";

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
    expect(world.store.data.get(`vx.writerGrant.${session.attemptId}`)).toContain('"writerEpoch":1');
  });
});
