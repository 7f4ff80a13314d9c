import type { RosterBatch } from "../../core/service/catalogue/workspace";
import { lineRange, parseRoster, readinessOf, rollNumberOf } from "./rosterText";

describe("roll numbers", () => {
  it.each([
    ["12", 12],
    [" 12 ", 12],
    ["12a", 12],
    ["007", 7],
    ["999999", 999999],
    ["1234567", null],
    ["-5", null],
    ["+5", null],
    ["abc", null],
    ["", null],
    ["١٢", null],
    ["१२", null],
  ])("%j gives %j", (field, expected) => {
    expect(rollNumberOf(field)).toBe(expected);
  });
});

describe("pasted roster", () => {
  it.each([
    [
      "a full line followed by a blank line",
      "12, Aarav Joshi, 2009-04-12\n\n",
      [{ rollNumber: 12, displayName: "Aarav Joshi", dateOfBirth: "2009-04-12" }],
    ],
    [
      "CRLF line ends and blank lines between rows",
      "1, Sai Deshmukh, 2009-01-02\r\n\r\n   \r\n2, Om Kale, 2009-03-04\r\n",
      [
        { rollNumber: 1, displayName: "Sai Deshmukh", dateOfBirth: "2009-01-02" },
        { rollNumber: 2, displayName: "Om Kale", dateOfBirth: "2009-03-04" },
      ],
    ],
    [
      "a roll number with letters after it",
      "12a, Riya More, 2009-05-06",
      [{ rollNumber: 12, displayName: "Riya More", dateOfBirth: "2009-05-06" }],
    ],
    [
      "a first field of letters only",
      "ab, Riya More, 2009-05-06",
      [{ rollNumber: null, displayName: "Riya More", dateOfBirth: "2009-05-06" }],
    ],
    [
      "a name holding a comma: the rest becomes the date of birth",
      "4, Patil, Sunil Rao, 2009-05-06",
      [{ rollNumber: 4, displayName: "Patil", dateOfBirth: "Sunil Rao" }],
    ],
    [
      "roll number and name only",
      "5, तन्वी भोसले",
      [{ rollNumber: 5, displayName: "तन्वी भोसले", dateOfBirth: null }],
    ],
    [
      "an impossible date is sent as typed for the service to judge",
      "6, Om Kale, 2009-02-30",
      [{ rollNumber: 6, displayName: "Om Kale", dateOfBirth: "2009-02-30" }],
    ],
    [
      "duplicate roll numbers are both sent",
      "7, A B, 2009-01-01\n7, C D, 2009-01-01",
      [
        { rollNumber: 7, displayName: "A B", dateOfBirth: "2009-01-01" },
        { rollNumber: 7, displayName: "C D", dateOfBirth: "2009-01-01" },
      ],
    ],
    ["a lone roll number", "8", [{ rollNumber: 8, displayName: "", dateOfBirth: null }]],
    ["only blank lines", "\n \r\n\t\n", []],
  ])("%s", (_, text, rows) => {
    expect(parseRoster(text)).toEqual(rows);
  });

  it("keeps a thousand rows in order", () => {
    const text = Array.from(
      { length: 1000 },
      (_, i) => `${i + 1}, Student ${i + 1}, 2009-01-01`,
    ).join("\r\n");
    const rows = parseRoster(text);
    expect(rows).toHaveLength(1000);
    expect(rows[999]).toEqual({
      rollNumber: 1000,
      displayName: "Student 1000",
      dateOfBirth: "2009-01-01",
    });
  });
});

describe("jumping to a row", () => {
  const text = "1, A, 2009-01-01\r\n\r\n  2, B, 2009-01-01\n\n\n3, C\r\n";

  it.each([
    [1, "1, A, 2009-01-01"],
    [2, "  2, B, 2009-01-01"],
    [3, "3, C"],
  ])("row %i selects its line as typed", (row, line) => {
    const range = lineRange(text, row)!;
    expect(text.slice(range.start, range.end)).toBe(line);
  });

  it("finds nothing past the last row", () => {
    expect(lineRange(text, 4)).toBeNull();
  });
});

describe("batch readiness", () => {
  const row = (state: string) => ({
    rowNumber: 1,
    displayName: "A",
    rollNumber: 1,
    username: null,
    membershipId: null,
    state,
    issueCode: state === "invalid" ? "ROSTER_DOB_INVALID" : null,
  });
  const batch = (status: RosterBatch["status"], states: string[]): RosterBatch => ({
    id: "imp_1",
    classroomId: "cls_1",
    status,
    revision: 1,
    createdAt: "2026-07-01T00:00:00Z",
    totals: { rows: states.length },
    rows: states.map(row),
  });

  it.each([
    ["completed", ["active"], "done"],
    ["validated", ["validated"], "ready"],
    ["partial", ["active", "staged"], "ready"],
    ["committing", ["validated"], "ready"],
    ["staged", ["validated", "invalid"], "invalid"],
    ["staged", ["staged"], "notValidated"],
  ] as const)("%s with rows %j is %s", (status, states, kind) => {
    expect(readinessOf(batch(status, [...states])).kind).toBe(kind);
  });
});
