import type { Answer } from "../../shared/model/types";
import type { SaveResponsesRequest } from "../../core/service";
import type { AttemptSession } from "./session";
import { makeWorld, startClassTest } from "./testing/harness";

const text = (t: string): Answer => ({ kind: "text", text: t });

// The player's tick can send text still being typed; the commit at the pause then finds the same
// text out in a batch. It must not become a second save (and a second revision).
describe("an answer already out in a batch", () => {
  it.each<[string, (s: AttemptSession) => Promise<unknown>]>([
    ["committed at the pause", (s) => s.answer(3, text("where"))],
    [
      "typed away and back to it",
      async (s) => {
        s.stageAnswer(3, text("wherever"));
        s.stageAnswer(3, text("where"));
      },
    ],
  ])("is sent once when %s while the batch is out", async (_, meanwhile) => {
    const world = makeWorld();
    const session = await startClassTest(world);
    const sent: SaveResponsesRequest[] = [];
    let release: () => void = () => {};
    const save = world.gateway.save;
    world.gateway.save = async (school, attempt, request) => {
      sent.push(structuredClone(request));
      if (sent.length === 1) await new Promise<void>((resolve) => (release = resolve));
      return save(school, attempt, request);
    };
    session.stageAnswer(3, text("where"));
    const out = session.flush();
    await vi.waitFor(() => expect(sent).toHaveLength(1));
    await meanwhile(session);
    release();
    await out;
    await session.flush();
    expect(sent.map((r) => r.responses)).toEqual([[{ itemIndex: 3, answer: text("where") }]]);
    const held = world.service.inspect(session.attemptId)!.record;
    expect(held.answers[3]).toEqual(text("where"));
    expect(held.revision).toBe(1);
    expect(session.snapshot().status).toBe("saved");
  });

  it("still sends the text again when the batch carrying it fails", async () => {
    const world = makeWorld();
    const session = await startClassTest(world, { now: () => 0, random: () => 0 });
    world.handler.faults.push({ match: { method: "PATCH" }, action: { kind: "drop_before" } });
    session.stageAnswer(3, text("where"));
    const out = session.flush();
    await session.answer(3, text("where"));
    await out;
    expect(session.snapshot().status).toBe("offline");
    await session.flush();
    expect(world.service.inspect(session.attemptId)!.record.answers[3]).toEqual(text("where"));
    expect(session.snapshot().status).toBe("saved");
  });
});
