import { backoffDelay } from "./backoff";
import {
  fail,
  newQueue,
  stageAnswer,
  stageMark,
  takeBatch,
  acknowledge,
  saveStatus,
} from "./queue";
import { recordKey } from "./store";

describe("retry schedule", () => {
  it.each([
    [1, 500, 1000],
    [2, 1000, 2000],
    [5, 8000, 16000],
    [6, 15000, 30000],
    [40, 15000, 30000],
  ])("after %i failures the delay lies in [%i, %i]", (n, lo, hi) => {
    expect(backoffDelay(n, () => 0)).toBe(lo);
    expect(backoffDelay(n, () => 0.999999)).toBeLessThanOrEqual(hi);
    expect(backoffDelay(n, () => 0.999999)).toBeGreaterThan(hi - 2);
  });
  it("waits nothing before the first failure", () => {
    expect(backoffDelay(0)).toBe(0);
  });
});

describe("answer queue", () => {
  const a = (t: string) => ({ kind: "text" as const, text: t });

  it("isolates a refused batch of three and sets only the refused answer aside", () => {
    let q = [0, 1, 2].reduce((acc, i) => stageAnswer(acc, i, a(`x${i}`)), newQueue(0));
    q = stageMark(q, 5, true);
    q = fail(takeBatch(q)!.queue, "rejected");
    expect(q.isolating).toBe(true);
    const first = takeBatch(q)!;
    expect(first.answers).toHaveLength(1);
    expect(first.marks).toEqual([]);
    q = acknowledge(first.queue, 1, "t");
    q = fail(takeBatch(q)!.queue, "rejected");
    expect([...q.rejected.keys()]).toEqual([1]);
    q = acknowledge(takeBatch(q)!.queue, 2, "t");
    expect(q.isolating).toBe(false);
    const marks = takeBatch(q)!;
    expect(marks.answers).toEqual([]);
    expect(marks.marks).toEqual([{ itemIndex: 5, counted: true }]);
  });

  it("keeps an answer typed while its batch is out when the batch fails", () => {
    let q = takeBatch(stageAnswer(newQueue(0), 0, a("old")))!.queue;
    q = fail(stageAnswer(q, 0, a("new")), "offline");
    expect(q.pending.get(0)).toEqual(a("new"));
    expect(saveStatus(q)).toBe("offline");
  });

  it("stops taking batches once the lease is lost", () => {
    const q = fail(takeBatch(stageAnswer(newQueue(0), 0, a("x")))!.queue, "lease_lost");
    expect(takeBatch(q)).toBeNull();
    expect(saveStatus(q)).toBe("blocked");
  });
});

describe("store keys for attempt records", () => {
  it.each([
    ["att_0123abcd", "vx.answers.att_0123abcd"],
    ["a b/c", "vx.answers._x6120622f63"],
    ["_x41", "vx.answers._x5f783431"],
  ])("%s is kept under %s", (id, key) => {
    expect(recordKey("vx.answers.", id)).toBe(key);
  });
  it("hashes an id too long to spell out", () => {
    const key = recordKey("vx.answers.", "é".repeat(200));
    expect(key).toMatch(/^vx\.answers\._h[0-9a-f]{32}$/);
  });
});
