// @vitest-environment node
import type { RolloverPlan } from "../../core/service/catalogue/workspace";
import { demoFacades, SCHOOL } from "../school/testing";
import { yearsOf } from "./state";

const PLAN: RolloverPlan = {
  fromYearId: "ay_2026",
  toYearId: "ay_2027",
  mappings: [
    { fromClassroomId: "cls_11a", toClassroomId: "cls_2027_12a" },
    { fromClassroomId: "cls_11b", toClassroomId: "cls_2027_12a" },
  ],
  exceptions: [],
};

// The moves themselves, in a year whose tests are all closed and released.
function finishedYear(school = demoFacades()) {
  yearsOf(school.world).openWork = () => [];
  return school;
}

async function previewed(school = finishedYear(), plan = PLAN) {
  const preview = await school.admin.workspace.previewRollover(SCHOOL, plan);
  if (!preview.ok) throw new Error(`preview refused: ${preview.error.code}`);
  return { school, preview: preview.value };
}

const classesOf = (school: ReturnType<typeof demoFacades>, id: string) =>
  school.world.membership(id)!.classroomIds;

describe("year rollover", () => {
  it("previews every student of the year and moves them into their new classes on commit", async () => {
    const { school, preview } = await previewed();
    const action = (id: string) => preview.rows.find((r) => r.membershipId === id)?.action;
    expect(preview.conflicts).toEqual([]);
    expect([
      action("mem_stu_1"),
      action("mem_stu_5"),
      action("mem_stu_9"),
      action("mem_stu_13"),
    ]).toEqual(["promote", "promote", "graduate", "graduate"]);
    // A student whose account was closed is not rolled over.
    expect(action("mem_stu_14")).toBeUndefined();

    const commit = { ...PLAN, operationKey: "op-1", planHash: preview.planHash };
    const first = await school.admin.workspace.commitRollover(SCHOOL, commit);
    expect(first.ok && first.value.enrolled).toBe(8);
    expect(classesOf(school, "mem_stu_1")).toEqual(["cls_2027_12a"]);
    expect(classesOf(school, "mem_stu_9")).toEqual([]);
    const years = await school.admin.api.schoolAdmin.academicYears(SCHOOL);
    expect(years.ok && years.value.map((y) => y.status)).toEqual(["closed", "closed", "current"]);
    const roster = await school.admin.api.schoolAdmin.students(SCHOOL, "cls_2027_12a");
    expect(roster.ok && roster.value.map((s) => s.membershipId)).toHaveLength(8);

    // The same key and plan answer the first result again and enrol no one twice.
    const again = await school.admin.workspace.commitRollover(SCHOOL, commit);
    expect(again).toEqual(first);
    expect(classesOf(school, "mem_stu_1")).toEqual(["cls_2027_12a"]);
    const other = await school.admin.workspace.commitRollover(SCHOOL, {
      ...commit,
      mappings: PLAN.mappings.slice(0, 1),
    });
    expect(!other.ok && other.error.code).toBe("OPERATION_KEY_REUSED");
  });

  it("keeps a promoted student's old practicals and their released marks in sight, read only", async () => {
    const { school, preview } = await previewed();
    const read = async () => {
      const list = await school.student.api.student.practicals(SCHOOL);
      return list.ok ? list.value.practicals : [];
    };
    const before = await read();
    const commit = { ...PLAN, operationKey: "op-p", planHash: preview.planHash };
    expect((await school.admin.workspace.commitRollover(SCHOOL, commit)).ok).toBe(true);
    const after = await read();
    expect(after).toEqual(before);
    expect(after.find((p) => p.id === "prc_11a_sheet")).toMatchObject({
      released: true,
      awarded: 9,
    });
    // Nothing new lands in last year's class.
    const late = await school.student.api.student.submitPractical(SCHOOL, "prc_11a_table", "Done");
    expect(!late.ok && late.error.code).toBe("NOT_FOUND");
  });

  it("renumbers students whose roll number is taken in a merged class, and shows it before commit", async () => {
    const { school, preview } = await previewed();
    const row = (id: string) => preview.rows.find((r) => r.membershipId === id);
    // XI-A arrives first and keeps 1 to 4; XI-B's 1 to 4 continue after them.
    expect([row("mem_stu_1")?.rollNumber, row("mem_stu_1")?.renumberedFrom]).toEqual([
      1,
      undefined,
    ]);
    expect([row("mem_stu_5")?.rollNumber, row("mem_stu_5")?.renumberedFrom]).toEqual([5, 1]);
    expect([row("mem_stu_8")?.rollNumber, row("mem_stu_8")?.renumberedFrom]).toEqual([8, 4]);
    expect(row("mem_stu_9")?.rollNumber).toBeUndefined();

    const commit = { ...PLAN, operationKey: "op-r", planHash: preview.planHash };
    expect((await school.admin.workspace.commitRollover(SCHOOL, commit)).ok).toBe(true);
    const roster = await school.admin.api.schoolAdmin.students(SCHOOL, "cls_2027_12a");
    const rolls = roster.ok ? roster.value.map((s) => s.rollNumber).sort((a, b) => a! - b!) : [];
    expect(rolls).toEqual([1, 2, 3, 4, 5, 6, 7, 8]);
  });

  it("lists a merged class that runs out of roll numbers as a conflict", async () => {
    const school = demoFacades();
    const holder = school.world.membership("mem_stu_9")!;
    holder.classroomIds = ["cls_2027_12a"];
    holder.rollNumber = 999;
    const { preview } = await previewed(school);
    expect(preview.conflicts).toEqual(["XII-A has no free roll number left (1 to 999)"]);
  });

  it("ends the membership of those who graduate, so they leave the active students", async () => {
    const { school, preview } = await previewed();
    const commit = { ...PLAN, operationKey: "op-g", planHash: preview.planHash };
    expect((await school.admin.workspace.commitRollover(SCHOOL, commit)).ok).toBe(true);
    const members = await school.admin.api.schoolAdmin.members(SCHOOL);
    const status = (id: string) =>
      members.ok ? members.value.find((m) => m.membershipId === id)?.status : undefined;
    expect([status("mem_stu_1"), status("mem_stu_9"), status("mem_stu_13")]).toEqual([
      "active",
      "deactivated",
      "deactivated",
    ]);
    const active = members.ok
      ? members.value.filter((m) => m.role === "student" && m.status === "active")
      : [];
    expect(active.map((m) => m.membershipId).sort()).toEqual(
      ["mem_stu_1", "mem_stu_2", "mem_stu_3", "mem_stu_4"]
        .concat(["mem_stu_5", "mem_stu_6", "mem_stu_7", "mem_stu_8"])
        .sort(),
    );
  });

  it.each([
    ["cls_12a", "XII-A cannot go down to XI-A"],
    // A section whose name does not carry its level is named with it.
    ["cls_12_science", "XII Science cannot go down to XI-A"],
  ])(
    "lists %s mapped to a lower level as a conflict and refuses to commit it",
    async (from, text) => {
      const school = demoFacades();
      school.world.data.classrooms.push({
        id: "cls_12_science",
        academicYearId: "ay_2026",
        name: "Science",
        standard: 12,
        medium: "en",
        teacherMembershipIds: [],
      });
      const plan = {
        ...PLAN,
        mappings: [{ fromClassroomId: from, toClassroomId: "cls_2027_11a" }],
      };
      const { preview } = await previewed(school, plan);
      expect(preview.conflicts).toEqual([text]);
      const commit = { ...plan, operationKey: "op-2", planHash: preview.planHash };
      const refused = await school.admin.workspace.commitRollover(SCHOOL, commit);
      expect(!refused.ok && refused.error.code).toBe("ROLLOVER_CONFLICTS");
      expect(classesOf(school, "mem_stu_9")).toEqual(["cls_12a"]);
    },
  );

  it("refuses a preview the school has moved past", async () => {
    const { school, preview } = await previewed();
    school.world.membership("mem_stu_1")!.classroomIds.push("cls_2027_11a");
    const stale = await school.admin.workspace.commitRollover(SCHOOL, {
      ...PLAN,
      operationKey: "op-3",
      planHash: preview.planHash,
    });
    expect(!stale.ok && stale.error.code).toBe("REVISION_CONFLICT");
    const again = await school.admin.workspace.previewRollover(SCHOOL, PLAN);
    expect(again.ok && again.value.conflicts).toEqual(["Aarav Joshi is already in XI-A (2027-28)"]);
  });

  it("shows the year's open tests and unreleased results, and refuses to commit until they are done", async () => {
    const school = demoFacades();
    const preview = await school.admin.workspace.previewRollover(SCHOOL, PLAN);
    if (!preview.ok) throw new Error("preview refused");
    const open = preview.value.openWork ?? [];
    expect(open).toEqual(
      expect.arrayContaining([
        {
          kind: "open_test",
          classroomId: "cls_11a",
          title: "Class test: HTML, SQL and PHP",
          students: 0,
        },
        { kind: "open_test", classroomId: "cls_11b", title: "XI Unit test 1", students: 0 },
        expect.objectContaining({
          kind: "unreleased_results",
          classroomId: "cls_11a",
          title: "Unit test: SQL queries",
        }),
      ]),
    );
    const refused = await school.admin.workspace.commitRollover(SCHOOL, {
      ...PLAN,
      operationKey: "op-open",
      planHash: preview.value.planHash,
    });
    expect(!refused.ok && refused.error.code).toBe("YEAR_HAS_OPEN_WORK");
    expect(classesOf(school, "mem_stu_1")).toEqual(["cls_11a"]);

    // Once every window has closed, what is left is the marking and release.
    school.world.attempts.advanceClock(30 * 24 * 3600000);
    const later = await school.admin.workspace.previewRollover(SCHOOL, PLAN);
    const kinds = new Set((later.ok ? (later.value.openWork ?? []) : []).map((w) => w.kind));
    expect([...kinds]).toEqual(["unreleased_results"]);
  });

  it.each([
    [
      "a year rolled out of that is closed",
      { fromYearId: "ay_2025", toYearId: "ay_2026" },
      "ACADEMIC_YEAR_CLOSED",
    ],
    [
      "a new year that starts before the old",
      { fromYearId: "ay_2027", toYearId: "ay_2026" },
      "VALIDATION_FAILED",
    ],
    [
      "a class of another year",
      { mappings: [{ fromClassroomId: "cls_2025_11a", toClassroomId: "cls_2027_12a" }] },
      "VALIDATION_FAILED",
    ],
  ])("refuses %s", async (_case, change, code) => {
    const school = demoFacades();
    const refused = await school.admin.workspace.previewRollover(SCHOOL, {
      ...PLAN,
      mappings: [],
      ...change,
    });
    expect(!refused.ok && refused.error.code).toBe(code);
  });
});

describe("academic years", () => {
  it.each([
    ["an end before the start", { startsOn: "2028-06-12", endsOn: "2028-06-01" }, ["endsOn"]],
    ["an end on the start", { startsOn: "2028-06-12", endsOn: "2028-06-12" }, ["endsOn"]],
    [
      "a year overlapping another",
      { startsOn: "2027-09-01", endsOn: "2028-08-31" },
      ["startsOn", "endsOn"],
    ],
    ["a label of three characters", { label: " 2k8 " }, ["label"]],
    ["a label in use", { label: "2027-28" }, ["label"]],
  ])("refuses %s", async (_case, change, fields) => {
    const school = demoFacades();
    const year = { label: "2028-29", startsOn: "2028-06-12", endsOn: "2029-04-28", ...change };
    const refused = await school.admin.workspace.createYear(SCHOOL, year);
    expect(!refused.ok && [refused.error.code, refused.error.fields]).toEqual([
      "VALIDATION_FAILED",
      fields,
    ]);
  });

  it("adds a planned year after the others, for administrators only", async () => {
    const school = demoFacades();
    const year = { label: " 2028-29 ", startsOn: "2028-06-12", endsOn: "2029-04-28" };
    const denied = await school.teacher.workspace.createYear(SCHOOL, year);
    expect(!denied.ok && denied.error.code).toBe("PERMISSION_DENIED");
    const made = await school.admin.workspace.createYear(SCHOOL, year);
    expect(made.ok && [made.value.label, made.value.status]).toEqual(["2028-29", "planned"]);
  });
});
