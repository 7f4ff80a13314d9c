import type { RosterBatch } from "../../core/service/catalogue/workspace";
import { readinessOf } from "./rosterText";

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
