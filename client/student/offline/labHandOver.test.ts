import type { MemberLabMonitor } from "../player/deps";
import { claimWindowMs, continuedMonitor, releaseParked, sittingMonitor } from "./labHandOver";

function fakeMonitor(): MemberLabMonitor & { [k in "enter" | "exit"]: ReturnType<typeof vi.fn> } {
  return {
    subscribe: vi.fn(() => () => undefined),
    enter: vi.fn(async () => undefined),
    resume: vi.fn(),
    exit: vi.fn(async () => undefined),
  };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

async function sittingThatWent(monitor = fakeMonitor()) {
  const sitting = sittingMonitor(monitor, "mem_1");
  await sitting.enter("sch_1", "att_1");
  await sitting.exit();
  return monitor;
}

describe("the lab monitor across the hand-over from an offline sitting", () => {
  it("carries on for the player of the same attempt and member, without entering again", async () => {
    const monitor = await sittingThatWent();
    expect(monitor.exit).not.toHaveBeenCalled();
    const continued = continuedMonitor("sch_1", "att_1", "mem_1");
    await continued!.enter("sch_1", "att_1");
    expect(monitor.enter).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(claimWindowMs * 2);
    expect(monitor.exit).not.toHaveBeenCalled();
    await continued!.exit();
    expect(monitor.exit).toHaveBeenCalledTimes(1);
    // Taken once: a later player enters afresh.
    expect(continuedMonitor("sch_1", "att_1", "mem_1")).toBeNull();
  });

  it.each([
    { case: "another attempt", school: "sch_1", attempt: "att_2", member: "mem_1" },
    { case: "another member", school: "sch_1", attempt: "att_1", member: "mem_2" },
    { case: "another school", school: "sch_2", attempt: "att_1", member: "mem_1" },
  ])("is not given to a player of $case", async ({ school, attempt, member }) => {
    await sittingThatWent();
    expect(continuedMonitor(school, attempt, member)).toBeNull();
    releaseParked("att_1");
  });

  it("stops when nobody takes it over in time, or when the attempt turns out closed", async () => {
    const unclaimed = await sittingThatWent();
    vi.advanceTimersByTime(claimWindowMs);
    expect(unclaimed.exit).toHaveBeenCalledTimes(1);
    expect(continuedMonitor("sch_1", "att_1", "mem_1")).toBeNull();

    const closed = await sittingThatWent();
    releaseParked("att_1");
    expect(closed.exit).toHaveBeenCalledTimes(1);
  });

  it("stops at once when the sitting had not entered", async () => {
    const monitor = fakeMonitor();
    await sittingMonitor(monitor, "mem_1").exit();
    expect(monitor.exit).toHaveBeenCalledTimes(1);
    expect(continuedMonitor("sch_1", "att_1", "mem_1")).toBeNull();
  });
});
