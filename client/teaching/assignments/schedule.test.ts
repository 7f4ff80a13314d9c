import {
  choosePreset,
  closingTime,
  customOpening,
  indiaWallTime,
  openingOf,
  opensNow,
  opensTomorrowNine,
  parseIndiaWallTime,
  type OpeningChoice,
} from "./schedule";

const at = (iso: string) => Date.parse(iso);

// The same answers whatever zone the computer is set to.
describe.each(["UTC", "America/New_York", "Asia/Kolkata"])(
  "India-time scheduling in %s",
  (zone) => {
    const saved = process.env.TZ;
    beforeAll(() => {
      process.env.TZ = zone;
    });
    afterAll(() => {
      process.env.TZ = saved;
    });

    it("runs in that zone", () => {
      const offset = new Date(at("2026-01-15T12:00:00Z")).getTimezoneOffset();
      expect(offset).toBe({ UTC: 0, "America/New_York": 300, "Asia/Kolkata": -330 }[zone]);
    });

    it.each([
      // 23:30 India time on 31 March is 18:00Z; tomorrow is 1 April.
      ["2026-03-31T18:00:00.000Z", "2026-04-01T03:30:00.000Z"],
      // 00:10 India time on 1 April is still 31 March in UTC and in New York.
      ["2026-03-31T18:40:00.000Z", "2026-04-02T03:30:00.000Z"],
      // New York's clocks change on 8 March 2026; India's never do.
      ["2026-03-08T06:30:00.000Z", "2026-03-09T03:30:00.000Z"],
      ["2026-12-31T20:00:00.000Z", "2027-01-02T03:30:00.000Z"],
    ])("tomorrow 9:00 at %s opens at %s", (now, expected) => {
      expect(new Date(opensTomorrowNine(at(now))).toISOString()).toBe(expected);
    });

    it.each([
      ["2026-04-01T04:30:30.000Z", "2026-04-01T04:32:00.000Z"],
      ["2026-04-01T04:30:00.000Z", "2026-04-01T04:31:00.000Z"],
      ["2026-04-01T04:30:00.001Z", "2026-04-01T04:32:00.000Z"],
    ])("now at %s opens at %s", (now, expected) => {
      expect(new Date(opensNow(at(now))).toISOString()).toBe(expected);
    });

    it.each([
      ["2026-04-01T09:00", "2026-04-01T03:30:00.000Z"],
      [" 2026-04-01T09:00 ", "2026-04-01T03:30:00.000Z"],
      ["2028-02-29T23:59", "2028-02-29T18:29:00.000Z"],
      ["2026-02-30T10:00", null],
      ["2026-02-29T10:00", null],
      ["2026-04-01T24:00", null],
      ["2026-04-01T09:60", null],
      ["2026-13-01T09:00", null],
      ["2026-4-1T9:00", null],
      ["2026-04-01 09:00", null],
      ["2026-04-01T09:00:00", null],
      ["2026-04-01T09:00Z", null],
      ["April 1, 2026 09:00", null],
      ["", null],
    ])("the custom text %j reads as %s", (text, expected) => {
      const ms = parseIndiaWallTime(text);
      expect(ms === null ? null : new Date(ms).toISOString()).toBe(expected);
    });

    it("writes an instant back as India wall time, the field's minimum included", () => {
      expect(indiaWallTime(at("2026-03-31T18:00:00.000Z"))).toBe("2026-03-31T23:30");
      expect(indiaWallTime(at("2026-03-31T18:30:59.999Z"))).toBe("2026-04-01T00:00");
    });

    it("refuses a custom time that is not later than now", () => {
      const now = at("2026-04-01T03:30:00.000Z");
      expect(customOpening("2026-04-01T08:59", now)).toBeNull();
      expect(customOpening("2026-04-01T09:00", now)).toBeNull();
      expect(customOpening("2026-04-01T09:01", now)).toBe(now + 60000);
    });

    it("closes the chosen number of hours after opening", () => {
      expect(new Date(closingTime(at("2026-04-01T03:30:00.000Z"), 24)).toISOString()).toBe(
        "2026-04-02T03:30:00.000Z",
      );
      expect(closingTime(0, 720)).toBe(720 * 3600000);
    });
  },
);

describe("the opening choice", () => {
  const empty: OpeningChoice = { preset: "now", customText: "", fixedAt: null };
  const evening = at("2026-03-31T18:00:00.000Z");

  it("keeps tomorrow's instant once shown, though midnight passes before saving", () => {
    const chosen = choosePreset(empty, "tomorrow9", evening);
    const afterMidnight = at("2026-03-31T19:00:00.000Z");
    expect(new Date(openingOf(chosen, afterMidnight)!).toISOString()).toBe(
      "2026-04-01T03:30:00.000Z",
    );
    // Once that morning has come, the kept instant is in the past and is refused.
    expect(openingOf(chosen, at("2026-04-01T03:30:00.000Z"))).toBeNull();
  });

  it("moves only 'now' with the clock", () => {
    const chosen = choosePreset(empty, "now", evening);
    expect(openingOf(chosen, evening + 5 * 60000)).toBe(opensNow(evening + 5 * 60000));
  });

  it("fills an empty custom field with tomorrow 9:00 and keeps a typed one", () => {
    expect(choosePreset(empty, "custom", evening).customText).toBe("2026-04-01T09:00");
    const typed = { ...empty, customText: "2026-05-02T10:15" };
    expect(choosePreset(typed, "custom", evening).customText).toBe("2026-05-02T10:15");
  });
});
