import { initialsOf, logoRefreshDelay, MAX_TIMER_MS, nameInitials } from "./brand";

describe("the logo refresh delay", () => {
  const now = Date.parse("2026-03-01T00:00:00Z");
  const inMs = (ms: number) => new Date(now + ms).toISOString();

  it.each<[string, string | null | undefined, number | null]>([
    ["renews 30 s before the expiry", inMs(3_600_000), 3_570_000],
    ["waits at least 5 s for a link about to expire", inMs(10_000), 5000],
    ["waits at least 5 s for a link already expired", inMs(-60_000), 5000],
    // Beyond this a web view timer fires at once; a month-long link must not loop.
    ["is clamped for a link valid for weeks", inMs(40 * 86_400_000), MAX_TIMER_MS],
    ["is clamped for a far expiry", "9999-12-31T23:59:59Z", MAX_TIMER_MS],
    ["is none for an unreadable expiry", "next tuesday", null],
    ["is none without an expiry", undefined, null],
    ["is none for an empty expiry", "", null],
  ])("%s", (_name, expiresAt, delay) => {
    expect(logoRefreshDelay(expiresAt, now)).toBe(delay);
  });

  it("never exceeds what timers hold", () => {
    expect(MAX_TIMER_MS).toBe(2147483647);
  });
});

describe("school initials", () => {
  it.each([
    ["Sahyadri Junior College", "SJ"],
    ["College of Science", "CS"],
    ["The Arts and Science College", "AS"],
    ["St. Xavier's High-School", "SX"],
    ["D.Y. Patil", "DY"],
    ["  Modern   College ", "MC"],
    ["Arts & Commerce", "AC"],
    ["dnyaneshwar vidyalaya", "DV"],
    ["ज्ञानदीप विद्यालय", "जव"],
    ["", "?"],
    ["   ", "?"],
    ["...", "?"],
    ["- , '", "?"],
    ["of the and &", "?"],
    ["Solo", "S"],
  ])("%j → %s", (name, initials) => {
    expect(initialsOf(name)).toBe(initials);
  });
});

describe("account initials", () => {
  it.each([
    ["Asha Patil", "AP"],
    ["asha", "A"],
    ["Asha  Rao Patil", "AR"],
    ["", ""],
  ])("%j → %j", (name, initials) => {
    expect(nameInitials(name)).toBe(initials);
  });
});
