import { deferred } from "../../core/ui/testing/deferred";
import { createProgressReporter, type ProgressReport } from "./progressReporter";

// A send whose every call waits until the test answers it.
function manualSend() {
  const calls: { report: ProgressReport; answer: ReturnType<typeof deferred<unknown>> }[] = [];
  const send = (report: ProgressReport) => {
    const answer = deferred<unknown>();
    calls.push({ report, answer });
    return answer.promise;
  };
  const sent = () => calls.map((c) => [c.report.positionSeconds, c.report.ended]);
  const settle = async (i: number, failed = false) => {
    if (failed) calls[i]!.answer.reject(new Error("offline"));
    else calls[i]!.answer.resolve(null);
    await new Promise((r) => setTimeout(r, 0));
  };
  return { send, sent, settle };
}

describe("the progress reporter", () => {
  it("reports the first tick, then every 15 seconds, and a pause only where it moved", async () => {
    const m = manualSend();
    const r = createProgressReporter(m.send);
    r.tick(0.4);
    await m.settle(0);
    r.tick(14.9);
    r.pause(0);
    expect(m.sent()).toEqual([[0, false]]);
    r.tick(15);
    await m.settle(1);
    r.pause(15.7);
    r.pause(16);
    expect(m.sent()).toEqual([
      [0, false],
      [15, false],
      [16, false],
    ]);
  });

  it("sends one report at a time, the newest of those made meanwhile", async () => {
    const m = manualSend();
    const r = createProgressReporter(m.send);
    r.tick(0);
    r.tick(15);
    r.tick(31);
    r.pause(33);
    expect(m.sent()).toEqual([[0, false]]);
    await m.settle(0);
    expect(m.sent()).toEqual([
      [0, false],
      [33, false],
    ]);
  });

  it("counts a failed send as reported", async () => {
    const m = manualSend();
    const r = createProgressReporter(m.send);
    r.tick(0);
    await m.settle(0, true);
    r.tick(14);
    expect(m.sent()).toHaveLength(1);
    r.tick(15);
    expect(m.sent()).toEqual([
      [0, false],
      [15, false],
    ]);
  });

  it("keeps an end that waits when the student starts the video again", async () => {
    const m = manualSend();
    const r = createProgressReporter(m.send);
    r.tick(580);
    r.end(600.2);
    r.pause(3);
    await m.settle(0);
    expect(m.sent()).toEqual([
      [580, false],
      [3, true],
    ]);
  });

  it("takes nothing after closing but the last position", async () => {
    const m = manualSend();
    const r = createProgressReporter(m.send);
    r.tick(0);
    r.close(40);
    r.tick(100);
    r.end(120);
    await m.settle(0);
    await m.settle(1);
    expect(m.sent()).toEqual([
      [0, false],
      [40, false],
    ]);
  });

  it("keeps positions whole and never below 0, and ignores unreadable ones", () => {
    const m = manualSend();
    const r = createProgressReporter(m.send);
    r.tick(Number.NaN);
    r.tick(-3);
    expect(m.sent()).toEqual([[0, false]]);
  });

  it("survives a send that throws at once", async () => {
    const r = createProgressReporter(() => {
      throw new Error("no bridge");
    });
    r.tick(0);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(() => r.tick(20)).not.toThrow();
  });
});
