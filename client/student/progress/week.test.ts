import { practiceWeek, weekStart } from "./week";

// Monday 6 July 2026, 00:00:00 India time.
const MONDAY = Date.parse("2026-07-05T18:30:00.000Z");
const practice = (startedAt: string) => ({ purpose: "practice", startedAt });

describe.each(["UTC", "Asia/Kolkata"])("the practice week on a device set to %s", (zone) => {
  const saved = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = zone;
  });
  afterAll(() => {
    process.env.TZ = saved;
  });

  it.each([
    ["Monday 00:00:00", MONDAY],
    ["Wednesday noon", MONDAY + 2.5 * 86400000],
    ["Sunday 23:59:59", MONDAY + 7 * 86400000 - 1000],
  ])("starts on Monday at midnight India time, seen on %s", (_when, now) => {
    expect(weekStart(now)).toBe(MONDAY);
  });

  it("ticks Monday and Sunday and nothing outside the week", () => {
    const week = practiceWeek(
      [
        practice("2026-07-05T18:30:00.000Z"), // Monday 00:00:00 IST
        practice("2026-07-12T18:29:59.000Z"), // Sunday 23:59:59 IST
        practice("2026-07-05T18:29:59.000Z"), // the Sunday before
        practice("2026-07-12T18:30:00.000Z"), // the Monday after
        { purpose: "assignment", startedAt: "2026-07-07T05:00:00.000Z" },
        practice("not a time"),
        { purpose: "practice" },
      ],
      MONDAY + 3 * 86400000,
    );
    expect(week.days).toEqual([true, false, false, false, false, false, true]);
    expect(week).toMatchObject({ done: 2, goal: 5, met: false });
  });

  it("is met at five days", () => {
    const five = [0, 1, 2, 3, 4].map((d) =>
      practice(new Date(MONDAY + d * 86400000 + 3600000).toISOString()),
    );
    expect(practiceWeek(five, MONDAY + 6 * 86400000)).toMatchObject({ done: 5, met: true });
  });
});
