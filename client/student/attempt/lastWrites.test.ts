import type { SessionCore } from "./core";
import { afterClosingWrites, leaveBehind, overtaken } from "./lastWrites";
import { makeWorld, startClassTest } from "./testing/harness";

afterEach(() => {
  vi.useRealTimers();
});

describe("a session closed while the student types", () => {
  it("writes the keystrokes it staged but never kept, and the next session opens with them", async () => {
    const world = makeWorld();
    const closing = await startClassTest(world);
    const typed = { kind: "text" as const, text: "where" };
    closing.stageAnswer(3, typed);
    const closed = closing.close();
    const next = await world.open(closing.attemptId);
    expect(next.snapshot().answers[3]).toEqual(typed);
    await closed;
    expect(closing.active).toBe(false);
  });
});

describe("the openings that wait for a closing session's last writes", () => {
  it("wait at most the store's bound, after which the closing session's writes are unwanted", async () => {
    vi.useFakeTimers();
    const closing = { attemptId: "att_1" } as SessionCore;
    void leaveBehind(closing, new Promise<void>(() => {}));
    expect(afterClosingWrites("att_2", 2000)).toBeNull();
    let opened = false;
    void afterClosingWrites("att_1", 2000)!.then(() => (opened = true));
    await vi.advanceTimersByTimeAsync(1999);
    expect(opened).toBe(false);
    expect(overtaken(closing)).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(opened).toBe(true);
    expect(overtaken(closing)).toBe(true);
  });

  it("go on at once once the writes have landed", async () => {
    const closing = { attemptId: "att_3" } as SessionCore;
    await leaveBehind(closing, Promise.resolve());
    expect(afterClosingWrites("att_3", 2000)).toBeNull();
  });
});
