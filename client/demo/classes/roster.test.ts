import type { RosterRow } from "../../core/service/catalogue/workspace";
import { demoSchool, SCHOOL } from "../people/testing";
import { classesOf } from "./state";

const NOW = Date.parse("2026-07-15T05:00:00Z");

const row = (rollNumber: number | null, displayName: string, dateOfBirth: string | null) => ({
  rollNumber,
  displayName,
  dateOfBirth,
});

const FIVE: RosterRow[] = [
  row(1, "Kiran Pawar", "2010-02-11"),
  row(2, "ऋतुजा माने", "2009-11-30"),
  row(3, "Yash Kulkarni", "2010-05-19"),
  row(4, "Aditi Sawant", "2010-01-07"),
  row(5, "Harsh Gaikwad", "2007-03-02"),
];

async function validated(rows: RosterRow[], classroomId = "cls_12b") {
  const school = demoSchool({ now: () => NOW });
  const { workspace } = school.admin;
  const staged = await workspace.stageRoster(SCHOOL, { classroomId, rows });
  if (!staged.ok) throw new Error(`stage ${staged.error.code}`);
  const checked = await workspace.checkRoster(SCHOOL, staged.value.id, staged.value.revision);
  if (!checked.ok) throw new Error(`check ${checked.error.code}`);
  return { ...school, batch: checked.value };
}

describe("demo roster imports", () => {
  it("checks every row and reports the first issue of each", async () => {
    const { batch } = await validated([
      row(1, "Kiran Pawar", "2010-02-11"),
      row(null, "No Roll", "2010-02-11"),
      row(1000, "Too Far", "2010-02-11"),
      row(2, "", "2010-02-11"),
      row(3, "Late Date", "2010-02-30"),
      row(4, "No Date", null),
      row(1, "Same Roll", "2010-02-11"),
      row(5, "@#$%", "2010-02-11"),
      row(6, "x".repeat(81), "2010-02-11"),
      row(7, "Born Tomorrow", "2026-07-16"),
    ]);
    expect(batch.status).toBe("staged");
    expect(batch.rows.map((r) => [r.rowNumber, r.state, r.issueCode])).toEqual([
      [1, "validated", null],
      [2, "invalid", "ROSTER_ROLL_INVALID"],
      [3, "invalid", "ROSTER_ROLL_INVALID"],
      [4, "invalid", "ROSTER_NAME_INVALID"],
      [5, "invalid", "ROSTER_DOB_INVALID"],
      [6, "invalid", "ROSTER_DOB_INVALID"],
      [7, "invalid", "ROSTER_DUPLICATE_ROLL"],
      [8, "invalid", "ROSTER_USERNAME_UNAVAILABLE"],
      [9, "invalid", "ROSTER_NAME_INVALID"],
      [10, "invalid", "ROSTER_DOB_INVALID"],
    ]);
  });

  it("counts a roll number already used in the class as a duplicate", async () => {
    const { batch } = await validated([row(1, "New Student", "2010-01-01")], "cls_11a");
    expect(batch.rows[0]).toMatchObject({ state: "invalid", issueCode: "ROSTER_DUPLICATE_ROLL" });
  });

  it("creates real students once per batch, who then appear to the class's teacher", async () => {
    const { world, admin, as, batch } = await validated(FIVE);
    expect(batch.status).toBe("validated");
    const first = await admin.workspace.commitRoster(SCHOOL, batch.id);
    const again = await admin.workspace.commitRoster(SCHOOL, batch.id);
    expect(first).toMatchObject({ ok: true, value: { status: "completed" } });
    expect(again).toEqual(first);
    if (!first.ok) throw new Error("commit");
    expect(first.value.rows.map((r) => r.username)).toEqual([
      "kiran.pawar",
      "rutuja.mane",
      "yash.kulkarni",
      "aditi.sawant",
      "harsh.gaikwad",
    ]);
    const created = world.data.memberships.filter((m) => m.classroomIds.includes("cls_12b"));
    expect(created.map((m) => m.rollNumber)).toEqual([1, 2, 3, 4, 5]);
    // The adult accepts the notice herself; the others wait for a guardian.
    expect(created.map((m) => world.accountOf(m).consentState)).toEqual([
      "pending",
      "pending",
      "pending",
      "pending",
      "acceptance_required",
    ]);

    world.data.classrooms.find((c) => c.id === "cls_12b")!.teacherMembershipIds = ["mem_tch_2"];
    const seen = await as("usr_tch_2").teacherRoster.students(SCHOOL, "cls_12b");
    expect(seen.ok && seen.value.map((s) => s.username)).toContain("rutuja.mane");
    const other = await as("usr_tch_2").teacherRoster.students(SCHOOL, "cls_11a");
    expect(other).toMatchObject({ ok: false, error: { code: "PERMISSION_DENIED" } });
  });

  it("refuses to commit before the rows are validated", async () => {
    const { admin } = demoSchool();
    const staged = await admin.workspace.stageRoster(SCHOOL, {
      classroomId: "cls_12b",
      rows: FIVE,
    });
    if (!staged.ok) throw new Error("stage");
    expect(await admin.workspace.commitRoster(SCHOOL, staged.value.id)).toMatchObject({
      ok: false,
      error: { code: "IMPORT_NOT_VALIDATED", status: 409 },
    });
  });

  it("ends partial under the switch, prints slips for the rows with accounts, and finishes on retry", async () => {
    const { world, admin, batch } = await validated(FIVE);
    classesOf(world).partialCommit = true;
    const partial = await admin.workspace.commitRoster(SCHOOL, batch.id);
    expect(partial).toMatchObject({ ok: true, value: { status: "partial" } });
    if (!partial.ok) throw new Error("commit");
    expect(partial.value.rows.map((r) => r.membershipId !== null)).toEqual([
      true,
      true,
      true,
      false,
      false,
    ]);
    expect(partial.value.rows[3]).toMatchObject({ issueCode: "ROSTER_USERNAME_UNAVAILABLE" });

    const slips = await admin.workspace.slips(SCHOOL, batch.id, [1, 3]);
    expect(slips).toMatchObject({
      ok: true,
      value: {
        slips: [{ rowNumber: 1 }, { rowNumber: 3 }],
        failedRows: [{ rowNumber: 4 }, { rowNumber: 5 }],
      },
    });
    expect((await admin.workspace.slips(SCHOOL, batch.id, [4])).ok).toBe(false);

    classesOf(world).partialCommit = false;
    const retried = await admin.workspace.commitRoster(SCHOOL, batch.id);
    expect(retried).toMatchObject({ ok: true, value: { status: "completed" } });
    expect(world.data.memberships.filter((m) => m.classroomIds.includes("cls_12b"))).toHaveLength(
      5,
    );
  });

  it("gives new passwords on every slips request and keeps none of them", async () => {
    const { world, admin, batch } = await validated(FIVE);
    await admin.workspace.commitRoster(SCHOOL, batch.id);
    const first = await admin.workspace.slips(SCHOOL, batch.id, null);
    const second = await admin.workspace.slips(SCHOOL, batch.id, null);
    if (!first.ok || !second.ok) throw new Error("slips");
    expect(first.value.slips).toHaveLength(5);
    const passwords = [...first.value.slips, ...second.value.slips].map((s) => s.temporaryPassword);
    expect(new Set(passwords).size).toBe(10);
    expect(passwords[0]).toMatch(/^[a-z2-9]{4}-[a-z2-9]{4}-[a-z2-9]{4}$/);
    const kept =
      JSON.stringify([...world.data.accounts, ...world.data.memberships]) +
      JSON.stringify([...classesOf(world).imports.values()]);
    expect(passwords.some((p) => kept.includes(p))).toBe(false);
  });

  it.each([
    ["a teacher", "usr_tch_1"],
    ["a student", "usr_stu_1"],
  ])("refuses imports and new sections from %s", async (_, appUserId) => {
    const { as } = demoSchool();
    const api = as(appUserId);
    const staged = await api.workspace.stageRoster(SCHOOL, { classroomId: "cls_11a", rows: FIVE });
    const created = await api.schoolAdmin.createClassroom(SCHOOL, {
      academicYearId: "ay_2026",
      name: "XI-C",
      standard: 11,
      medium: "en",
    });
    expect([staged, created].map((r) => !r.ok && r.error.code)).toEqual([
      "PERMISSION_DENIED",
      "PERMISSION_DENIED",
    ]);
  });

  it("refuses more than a thousand rows", async () => {
    const { admin } = demoSchool();
    const rows = Array.from({ length: 1001 }, (_, i) => row(i + 1, `S ${i}`, "2010-01-01"));
    const staged = await admin.workspace.stageRoster(SCHOOL, { classroomId: "cls_12b", rows });
    expect(staged).toMatchObject({ ok: false, error: { code: "ROW_LIMIT_EXCEEDED" } });
  });
});

describe("demo sections", () => {
  it.each([
    [
      "a new section",
      { academicYearId: "ay_2026", name: " XI-C ", standard: 11, medium: "mr" },
      null,
    ],
    [
      "a taken name",
      { academicYearId: "ay_2026", name: "xi-a", standard: 11, medium: "en" },
      "CLASSROOM_EXISTS",
    ],
    [
      "a closed year",
      { academicYearId: "ay_2025", name: "XI-C", standard: 11, medium: "en" },
      "ACADEMIC_YEAR_CLOSED",
    ],
    [
      "a blank name",
      { academicYearId: "ay_2026", name: "  ", standard: 11, medium: "en" },
      "VALIDATION_FAILED",
    ],
  ] as const)("%s", async (_, request, code) => {
    const { admin } = demoSchool();
    const result = await admin.schoolAdmin.createClassroom(SCHOOL, request);
    if (code === null) expect(result).toMatchObject({ ok: true, value: { name: "XI-C" } });
    else expect(result).toMatchObject({ ok: false, error: { code } });
  });
});
