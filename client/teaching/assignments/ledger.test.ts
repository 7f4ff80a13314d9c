import type { LedgerAttempt } from "../../core/service/catalogue/teacherResults";
import { attemptsLeft, extensionMinutes, mayGrantRetake, mayVoid, type LedgerRow } from "./ledger";

const attempt = (over: Partial<LedgerAttempt> = {}): LedgerAttempt => ({
  attemptId: "att_1",
  ordinal: 1,
  state: "submitted",
  validity: "valid",
  voidReason: null,
  startedAt: "2026-04-01T04:00:00.000Z",
  closedAt: "2026-04-01T04:40:00.000Z",
  ...over,
});

const row = (attempts: LedgerAttempt[], over: Partial<LedgerRow> = {}): LedgerRow => ({
  membershipId: "mem_stu_1",
  attemptLimit: 1,
  retakeGrants: 0,
  attempts,
  ...over,
});

describe("a ledger row", () => {
  it.each<[string, LedgerRow, number, boolean]>([
    ["one valid submitted attempt of one", row([attempt()]), 0, true],
    ["that attempt voided", row([attempt({ validity: "void", voidReason: "other" })]), 1, false],
    ["a retake granted", row([attempt()], { retakeGrants: 1 }), 1, false],
    [
      "an attempt still running",
      row([attempt({ state: "in_progress", closedAt: null })]),
      0,
      false,
    ],
    ["more valid attempts than allowed", row([attempt(), attempt({ attemptId: "b" })]), 0, true],
    ["no attempts yet", row([], { attemptLimit: 2 }), 2, false],
  ])("%s", (_name, r, left, retake) => {
    expect(attemptsLeft(r)).toBe(left);
    expect(mayGrantRetake(r)).toBe(retake);
  });

  it("voids only closed attempts that still count", () => {
    expect(mayVoid(attempt())).toBe(true);
    expect(mayVoid(attempt({ state: "expired" }))).toBe(true);
    expect(mayVoid(attempt({ state: "in_progress" }))).toBe(false);
    expect(mayVoid(attempt({ validity: "void" }))).toBe(false);
  });

  it.each([
    ["0", 0],
    ["240", 240],
    [" 15 ", 15],
    ["241", null],
    ["-1", null],
    ["015", null],
    ["1.5", null],
    ["", null],
  ])("reads extension minutes %j as %s", (text, minutes) => {
    expect(extensionMinutes(text)).toBe(minutes);
  });
});
