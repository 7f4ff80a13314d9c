import { DEMO_SCHOOL_ID } from "../index";
import { demoSchool } from "../people/testing";
import { deskSetUp, valueOf } from "../testing/desk";

const SCHOOL = DEMO_SCHOOL_ID;

async function asStudent() {
  const desk = deskSetUp();
  await desk.as("student");
  return desk;
}

describe("the demo practicals", () => {
  it("show the student's practicals in every state, and only their class's", async () => {
    const desk = await asStudent();
    const { practicals } = valueOf(await desk.api.student.practicals(SCHOOL));
    const byId = Object.fromEntries(practicals.map((p) => [p.id, p]));
    expect(Object.keys(byId).sort()).toEqual([
      "prc_11a_dbms",
      "prc_11a_evenodd",
      "prc_11a_lab",
      "prc_11a_sheet",
      "prc_11a_table",
    ]);
    expect(byId.prc_11a_table).toMatchObject({ submittedAt: null, released: false, marks: null });
    expect(byId.prc_11a_dbms).toMatchObject({ released: false, marks: null, awarded: null });
    expect(byId.prc_11a_dbms!.submittedAt).not.toBeNull();
    expect(byId.prc_11a_sheet).toMatchObject({
      released: true,
      marks: { formulas: 4, chart: 3, format: 2 },
      awarded: 9,
      max: 10,
    });
    expect(byId.prc_11a_sheet!.correction?.reason).toMatch(/\S/);
    expect(Date.parse(byId.prc_11a_evenodd!.closesAt!)).toBeLessThan(Date.now());
    expect(byId.prc_11a_evenodd!.submittedAt).toBeNull();
    expect(byId.prc_11a_lab!.rubric).toEqual([]);
  });

  it("take evidence once, and say when it came after the close", async () => {
    const desk = await asStudent();
    const first = valueOf(
      await desk.api.student.submitPractical(SCHOOL, "prc_11a_table", " My table "),
    );
    expect(first.late).toBe(false);
    const again = await desk.api.student.submitPractical(SCHOOL, "prc_11a_table", "Another");
    expect(again.ok ? null : again.error.code).toBe("PRACTICAL_ALREADY_SUBMITTED");
    const late = valueOf(
      await desk.api.student.submitPractical(SCHOOL, "prc_11a_evenodd", "Script"),
    );
    expect(late.late).toBe(true);
    const { practicals } = valueOf(await desk.api.student.practicals(SCHOOL));
    expect(practicals.find((p) => p.id === "prc_11a_evenodd")).toMatchObject({ late: true });
  });

  it.each<[string, string, string, string]>([
    ["blank evidence", "prc_11a_table", "  \n ", "VALIDATION_FAILED"],
    ["evidence over 20000 characters", "prc_11a_table", "x".repeat(20001), "VALIDATION_FAILED"],
    ["another class's practical", "prc_12a_php", "Mine", "NOT_FOUND"],
    ["an unknown practical", "prc_none", "Mine", "NOT_FOUND"],
  ])("refuse %s", async (_, id, evidence, code) => {
    const desk = await asStudent();
    const result = await desk.api.student.submitPractical(SCHOOL, id, evidence);
    expect(result.ok ? null : result.error.code).toBe(code);
  });

  it("invent no work for a student the office adds before anyone opens a practical", async () => {
    const { world, admin, teacher, as } = demoSchool();
    const staged = valueOf(
      await admin.workspace.stageRoster(SCHOOL, {
        classroomId: "cls_11a",
        rows: [{ rollNumber: 5, displayName: "Kiran Pawar", dateOfBirth: "2010-02-11" }],
      }),
    );
    const checked = valueOf(await admin.workspace.checkRoster(SCHOOL, staged.id, staged.revision));
    valueOf(await admin.workspace.commitRoster(SCHOOL, checked.id));
    const added = world.data.memberships.find(
      (m) => m.classroomIds.includes("cls_11a") && m.rollNumber === 5,
    )!;

    // The closed, released practical: the classmates keep their work, the newcomer has none.
    const queue = valueOf(await teacher.teacher.practicalQueue(SCHOOL, "prc_11a_sheet"));
    expect(queue.releasedAt).not.toBeNull();
    const rowOf = (id: string) => queue.rows.find((r) => r.membershipId === id)!;
    expect(rowOf(added.membershipId)).toMatchObject({
      status: "not_submitted",
      evidence: null,
      submittedAt: null,
      awarded: null,
    });
    expect(rowOf("mem_stu_2")).toMatchObject({ status: "graded", evidence: expect.any(String) });
    const open = valueOf(await teacher.teacher.practicalQueue(SCHOOL, "prc_11a_dbms"));
    expect(open.rows.find((r) => r.membershipId === added.membershipId)).toMatchObject({
      status: "not_submitted",
      evidence: null,
    });

    const { practicals } = valueOf(await as(added.appUserId).student.practicals(SCHOOL));
    for (const p of practicals) expect(p).toMatchObject({ submittedAt: null, marks: null });
  });
});
