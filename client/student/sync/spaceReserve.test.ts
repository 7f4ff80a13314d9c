import { FaultyStore } from "../../demo/attempts/faultyStore";
import { maxTextLength } from "../../shared/model/types";
import { makeWorld, startClassTest } from "../attempt/testing/harness";
import { deviceCopyKey } from "./deviceCopy";
import type { AttemptSession } from "../attempt/session";
import { reservePrefix, roomFor } from "./spaceReserve";

const bytes = (text: string) => new TextEncoder().encode(text).length;

// A disk of a fixed size. A write needs room for the new value while the old one is still there,
// as the host's write to a temporary file and rename does; `fill` hands the rest to another program.
class SmallDisk extends FaultyStore {
  other = 0;
  constructor(readonly size: number) {
    super();
  }
  used(): number {
    let n = this.other;
    for (const value of this.data.values()) n += bytes(value);
    return n;
  }
  fill(): void {
    this.other += this.size - this.used();
  }
  override set(key: string, value: string): Promise<void> {
    if (this.used() + bytes(value) > this.size)
      return Promise.reject(new Error("vault: No space left on device"));
    return super.set(key, value);
  }
}

const room = (disk: SmallDisk) => [...disk.data.keys()].filter((k) => k.startsWith(reservePrefix));
// The room is taken beside the opening test, piece by piece.
const roomTaken = (disk: SmallDisk, session: AttemptSession) =>
  vi.waitFor(() =>
    expect(room(disk)).toHaveLength(Math.ceil(roomFor(session.view.questions) / (256 * 1024))),
  );
const longest = "ॐ".repeat(maxTextLength);

describe("room for the device copy", () => {
  it("writes every copy on a disk that filled after the test opened", async () => {
    const disk = new SmallDisk(8 << 20);
    const world = makeWorld();
    // Saves land but their answers are lost: every answer waits in the copy, as offline.
    for (let k = 0; k < 20; k++)
      world.handler.faults.push({ match: { method: "PATCH" }, action: { kind: "drop_after" } });
    const session = await startClassTest(world, { store: disk });
    await roomTaken(disk, session);
    disk.fill();

    const given = [3, 5, 6].map((index) => [index, `${index}: ${longest}`.slice(0, maxTextLength)]);
    for (const [index, text] of given) {
      expect(await session.answer(index as number, { kind: "text", text: text as string })).toBe(
        true,
      );
      await session.flush();
    }
    const copy = disk.data.get(deviceCopyKey(session.attemptId))!;
    for (const [, text] of given) expect(copy).toContain(text);
    expect(session.snapshot().copyMissing).toBe(false);
  });

  it("is at least twice the largest copy the paper makes", async () => {
    const disk = new SmallDisk(64 << 20);
    const world = makeWorld();
    for (let k = 0; k < 40; k++)
      world.handler.faults.push({ match: { method: "PATCH" }, action: { kind: "drop_after" } });
    const session = await startClassTest(world, { store: disk });
    const questions = session.view.questions;
    // Every text at its longest, sent and unanswered, then typed again and not yet committed.
    for (const [index, q] of questions.entries()) {
      if (q.body.type === "true_false")
        await session.answer(index, { kind: "boolean", value: true });
      else if (q.body.type === "single_choice" || q.body.type === "multi_select")
        await session.answer(index, {
          kind: "options",
          optionIds: q.body.options.map((o) => o.id),
        });
      else await session.answer(index, { kind: "text", text: longest });
      await session.flush();
    }
    for (const [index, q] of questions.entries())
      if (q.body.type === "short_answer" || q.body.type === "fill_blank")
        session.stageAnswer(index, { kind: "text", text: `${longest.slice(1)}.` });
    await session.keepDrafts();
    const copy = disk.data.get(deviceCopyKey(session.attemptId))!;
    expect(2 * bytes(copy)).toBeLessThanOrEqual(roomFor(questions));
  });

  it("is written once, found again when the test reopens and given back when it closes", async () => {
    const disk = new SmallDisk(8 << 20);
    const world = makeWorld();
    const session = await startClassTest(world, { store: disk });
    await roomTaken(disk, session);
    const taken = room(disk);
    const writes: string[] = [];
    disk.onWrite = (key) => writes.push(key);
    const reopened = await world.open(session.attemptId, { store: disk });
    await roomTaken(disk, reopened);
    expect(room(disk)).toEqual(taken);
    expect(writes.filter((k) => k.startsWith(reservePrefix))).toEqual([]);

    world.service.submit("sch_demo", session.attemptId, "mem_stu_1");
    await reopened.answer(0, { kind: "options", optionIds: ["c"] });
    await reopened.flush();
    expect(reopened.snapshot().closed).toBe(true);
    expect(room(disk)).toEqual([]);
  });
});
