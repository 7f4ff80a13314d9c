import type { Api } from "../../core/service";
import type { GradeRequest, GradingRow } from "../../core/service/catalogue/teacher";
import { DEMO_SCHOOL_ID } from "../index";
import { deskSetUp, valueOf } from "../testing/desk";

const SCHOOL = DEMO_SCHOOL_ID;
const CT1 = "asg_ct1";

const codeOf = (r: { ok: boolean; error?: { code: string | null } }) =>
  r.ok ? "ok" : r.error!.code;

async function rowOf(api: Api, assignmentId: string, membershipId: string): Promise<GradingRow> {
  const queue = valueOf(await api.teacher.gradingQueue(SCHOOL, assignmentId));
  return queue.rows.find((r) => r.membershipId === membershipId)!;
}

// The sample student sits class test 1: right and wrong objective answers, a short answer, and
// the program of the same "any 1 of 2" group left empty, so it does not count.
async function sitClassTest1() {
  const desk = deskSetUp();
  await desk.as("student");
  const view = valueOf(await desk.api.student.startAssignment(SCHOOL, CT1));
  const id = view.attempt.id;
  valueOf(
    await desk.api.attempts.save(SCHOOL, id, {
      expectedRevision: 0,
      writerEpoch: 1,
      responses: [
        { itemIndex: 0, answer: { kind: "options", optionIds: ["a"] } },
        { itemIndex: 2, answer: { kind: "boolean", value: true } },
        { itemIndex: 5, answer: { kind: "text", text: "=SUM(A1) keeps state on the server." } },
      ],
    }),
  );
  valueOf(await desk.api.attempts.submit(SCHOOL, id));
  await desk.as("teacher");
  return { ...desk, attemptId: id };
}

describe("marking a class test in the demo", () => {
  it("runs the grade run, takes a teacher's marks and releases what is fully marked", async () => {
    const { api, as, attemptId } = await sitClassTest1();
    const before = await rowOf(api, CT1, "mem_stu_1");
    expect(before).toMatchObject({ status: "pending", attemptId, generation: null, awarded: null });

    // The student still writing is counted, not scored; the two submitted attempts are scored.
    expect(valueOf(await api.teacher.runObjectiveGrading(SCHOOL, CT1))).toEqual({
      graded: 2,
      unchanged: 0,
      open: 1,
    });
    const row = await rowOf(api, CT1, "mem_stu_1");
    expect(row).toMatchObject({ status: "pending", generation: 1, awarded: 1, pendingMax: 3 });
    expect(row.items.map((i) => [i.status, i.counted])).toEqual([
      ["auto", true],
      ["auto", true],
      ["auto", true],
      ["auto", true],
      ["auto", true],
      ["pending", true],
      ["pending", false],
      ["auto", true],
    ]);
    expect(row.items[4]!.pairs).toBeDefined();
    expect(row.items[5]).toMatchObject({
      response: "=SUM(A1) keeps state on the server.",
      criteria: [{ id: "c1", max: 3, awarded: null }],
    });
    expect(valueOf(await api.teacher.runObjectiveGrading(SCHOOL, CT1))).toMatchObject({
      graded: 0,
      unchanged: 2,
    });

    const outcome = valueOf(
      await api.teacher.gradeItem(SCHOOL, CT1, attemptId, {
        expectedGeneration: 1,
        itemIndex: 5,
        awarded: 2,
        feedback: "  Say where the state is kept.  ",
        criteria: [{ id: "c1", awarded: 2 }],
      }),
    );
    expect(outcome).toEqual({
      attemptId,
      generation: 2,
      source: "online",
      awarded: 3,
      assessedMax: 13,
      pendingMax: 0,
    });

    // Only the fully marked student is released; the rest wait for marking or their attempt.
    expect(valueOf(await api.teacherResults.releaseResults(SCHOOL, CT1, "graded"))).toMatchObject({
      released: 1,
      held: 3,
    });
    const queue = valueOf(await api.teacher.gradingQueue(SCHOOL, CT1));
    expect(queue.releasedAt).not.toBeNull();

    await as("student");
    const result = valueOf(await api.student.result(SCHOOL, CT1));
    expect(result).toMatchObject({ awarded: 3, max: 13 });
    expect(result.items[5]).toMatchObject({
      awarded: 2,
      feedback: "Say where the state is kept.",
      criteria: [{ id: "c1", awarded: 2, max: 3 }],
    });
  });

  it("refuses bad marks with the service's code and changes nothing", async () => {
    const { api, attemptId } = await sitClassTest1();
    valueOf(await api.teacher.runObjectiveGrading(SCHOOL, CT1));
    const good: GradeRequest = {
      expectedGeneration: 1,
      itemIndex: 5,
      awarded: 2,
      feedback: "",
      criteria: [{ id: "c1", awarded: 2 }],
    };
    const cases: [string, string, Partial<GradeRequest>, string][] = [
      ["a mark that is not whole", attemptId, { awarded: 1.5 }, "MARKS_NOT_WHOLE"],
      ["a mark over the item's maximum", attemptId, { awarded: 4 }, "MARKS_OUT_OF_RANGE"],
      [
        "a criterion over its maximum",
        attemptId,
        { awarded: 3, criteria: [{ id: "c1", awarded: 4 }] },
        "MARKS_OUT_OF_RANGE",
      ],
      [
        "criteria that do not add up",
        attemptId,
        { criteria: [{ id: "c1", awarded: 1 }] },
        "RUBRIC_TOTAL_MISMATCH",
      ],
      [
        "feedback over 1000 characters",
        attemptId,
        { feedback: "x".repeat(1001) },
        "VALIDATION_FAILED",
      ],
      ["a stale generation", attemptId, { expectedGeneration: 0 }, "REVISION_CONFLICT"],
      [
        "an auto-marked item",
        attemptId,
        { itemIndex: 0, awarded: 1, criteria: [] },
        "NOT_TEACHER_GRADED",
      ],
      ["an item that does not count", attemptId, { itemIndex: 6 }, "NOT_TEACHER_GRADED"],
      ["an unknown item", attemptId, { itemIndex: 99 }, "NOT_FOUND"],
      ["an attempt the queue does not hold", "att_nobody", {}, "NOT_FOUND"],
    ];
    for (const [what, id, change, code] of cases) {
      const refused = await api.teacher.gradeItem(SCHOOL, CT1, id, { ...good, ...change });
      expect([what, codeOf(refused)]).toEqual([what, code]);
    }
    expect(await rowOf(api, CT1, "mem_stu_1")).toMatchObject({ generation: 1, pendingMax: 3 });
  });

  it("says a released row is released, and releases held students later", async () => {
    const { api, attemptId } = await sitClassTest1();
    valueOf(await api.teacher.runObjectiveGrading(SCHOOL, CT1));
    const mark = (membershipId: string, id: string, generation: number) =>
      api.teacher.gradeItem(SCHOOL, CT1, id, {
        expectedGeneration: generation,
        itemIndex: 5,
        awarded: 1,
        feedback: "",
        criteria: [{ id: "c1", awarded: 1 }],
      });
    valueOf(await mark("mem_stu_1", attemptId, 1));
    valueOf(await api.teacherResults.releaseResults(SCHOOL, CT1, "graded"));
    expect(codeOf(await mark("mem_stu_1", attemptId, 2))).toBe("RESULTS_RELEASED");

    // Aarav's classmate was held; once marked she can still be released.
    const held = await rowOf(api, CT1, "mem_stu_2");
    expect(held.released).toBe(false);
    valueOf(await mark("mem_stu_2", held.attemptId!, held.generation!));
    expect(valueOf(await api.teacherResults.releaseResults(SCHOOL, CT1, "graded"))).toMatchObject({
      released: 1,
      held: 2,
    });
    expect(codeOf(await api.teacherResults.releaseResults(SCHOOL, CT1, "graded"))).toBe(
      "GRADING_INCOMPLETE",
    );
  });

  it("lets only the class's teachers mark, and only holders of grades.release release", async () => {
    const desk = await sitClassTest1();
    const world = desk.ws.world;
    world.membership("mem_tch_1")!.capabilities = ["content.author"];
    expect(codeOf(await desk.api.teacherResults.releaseResults(SCHOOL, CT1, "graded"))).toBe(
      "PERMISSION_DENIED",
    );
    // The XII teacher does not teach XI-A; a draft has no queue.
    const xii = desk.apiFor("usr_tch_2");
    expect(codeOf(await xii.teacher.gradingQueue(SCHOOL, CT1))).toBe("PERMISSION_DENIED");
    expect(codeOf(await desk.api.teacher.gradingQueue(SCHOOL, "asg_11a_sql"))).toBe("NOT_FOUND");
    const student = desk.apiFor("usr_stu_1");
    expect(codeOf(await student.teacher.runObjectiveGrading(SCHOOL, CT1))).toBe(
      "PERMISSION_DENIED",
    );
  });
});

describe("the demo school's queues", () => {
  it("hold every row status, marks from paper and a held result released earlier", async () => {
    const desk = deskSetUp();
    await desk.as("teacher");
    const statuses = async (id: string) =>
      Object.fromEntries(
        valueOf(await desk.api.teacher.gradingQueue(SCHOOL, id)).rows.map((r) => [
          r.membershipId,
          [r.status, r.generation, r.released],
        ]),
      );
    expect(await statuses(CT1)).toEqual({
      mem_stu_1: ["not_started", null, false],
      mem_stu_2: ["pending", null, false],
      mem_stu_3: ["in_progress", null, false],
      mem_stu_4: ["not_started", null, false],
    });
    // The quick check has written answers: scored, they wait for the teacher.
    expect(await statuses("asg_11b_db")).toMatchObject({
      mem_stu_5: ["pending", 1, false],
      mem_stu_6: ["pending", 1, false],
      mem_stu_7: ["offline", null, false],
      mem_stu_8: ["not_started", null, false],
    });
    const closed = valueOf(await desk.api.teacher.gradingQueue(SCHOOL, "asg_ct0"));
    expect(closed.releasedAt).not.toBeNull();
    expect(closed.rows.find((r) => r.membershipId === "mem_stu_1")?.released).toBe(true);
    expect(closed.rows.filter((r) => !r.released && r.status === "graded")).toHaveLength(2);

    const report = valueOf(await desk.api.teacherResults.classMarks(SCHOOL, "asg_11b_db"));
    expect(report.summary).toMatchObject({
      recipients: 4,
      included: 1,
      pending: 2,
      missing: 1,
      lowSample: true,
    });
    expect(report.paperMax).toBeGreaterThan(0);
    expect(report.summary.mean).toBe(Math.round(report.paperMax * 0.7));
    expect(report.rows.find((r) => r.membershipId === "mem_stu_7")).toMatchObject({
      status: "offline",
      assessedMax: report.paperMax,
    });
  });
});
