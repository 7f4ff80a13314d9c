import { createDateFormatters, formatDayMonth } from "./dates";

// 20:00 UTC on 29 October is 01:30 on 30 October in India.
const LATE_EVENING_UTC = "2026-10-29T20:00:00Z";

describe("date formatters", () => {
  const en = createDateFormatters("en");
  const mr = createDateFormatters("mr");

  it("writes times in India time, whatever the computer's zone", () => {
    expect(en.formatDateTime(LATE_EVENING_UTC)).toBe("30 Oct 2026, 1:30 am");
    expect(en.formatDate(Date.parse(LATE_EVENING_UTC))).toBe("30 Oct 2026");
    expect(en.formatTime(LATE_EVENING_UTC)).toBe("1:30:00 am");
  });

  it("writes Marathi month names with Latin digits", () => {
    const text = mr.formatDateTime(LATE_EVENING_UTC);
    expect(text).toContain("ऑक्टो");
    expect(text).toMatch(/30.*2026.*1:30/);
    expect(text).not.toMatch(/[\u0966-\u096F]/);
  });

  it("names the day and short month of India's calendar", () => {
    expect(formatDayMonth(Date.parse(LATE_EVENING_UTC), "en")).toBe("30 Oct");
    expect(formatDayMonth(Date.parse(LATE_EVENING_UTC), "mr")).toMatch(/^30 ऑक्टो/);
  });

  it("reads a date-time without an offset as UTC", () => {
    expect(en.formatTime("2026-10-29T20:00:00")).toBe("1:30:00 am");
  });

  it.each(["", "  ", "tomorrow", "7", "29/10/2026", "2026-13-45"])(
    "returns %j unchanged",
    (value) => {
      expect(en.formatDateTime(value)).toBe(value);
      expect(mr.formatDate(value)).toBe(value);
      expect(en.formatTime(value)).toBe(value);
    },
  );

  it("returns a number that is not a time as its text", () => {
    expect(en.formatDate(Number.NaN)).toBe("NaN");
    expect(en.formatDate(9e15)).toBe("9000000000000000");
  });
});
