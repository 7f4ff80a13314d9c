import { DEMO_SCHOOL_ID } from "../index";
import { deskSetUp, valueOf } from "../testing/desk";
import { heatmapOf, reteachOf, type MarkedTest } from "./heatmap";

const SCHOOL = DEMO_SCHOOL_ID;
const CT1 = "asg_ct1";

const codeOf = (r: { ok: boolean; error?: { code: string | null } }) =>
  r.ok ? "ok" : r.error!.code;

// Six students on a three-question paper: question 0 (DBMS) everyone got; question 1 (DBMS, two
// outcomes) most missed; question 2 (web) is still waiting for a teacher for two of them.
const paper = [
  { chapterKey: "xi-c2-introduction-to-dbms", outcomeKeys: ["db-o1"], questionId: "q0" },
  { chapterKey: "xi-c2-introduction-to-dbms", outcomeKeys: ["db-o1", "db-o2"], questionId: "q1" },
  { chapterKey: "xi-c3-impressive-web-designing", outcomeKeys: ["web-o1"], questionId: "q2" },
];
const students = ["s1", "s2", "s3", "s4", "s5", "s6"].map((membershipId, n) => ({
  membershipId,
  items: [
    { index: 0, scored: true, awarded: 2, max: 2 },
    { index: 1, scored: true, awarded: n === 0 ? 3 : 0, max: 3 },
    { index: 2, scored: n >= 2, awarded: n >= 2 ? 4 : 0, max: 4 },
  ],
}));
const test: MarkedTest = {
  assignmentId: "a1",
  title: "DBMS test",
  closesAt: "2026-07-01T10:00:00.000Z",
  released: false,
  paper,
  students,
};
const empty: MarkedTest = { ...test, assignmentId: "a2", title: "Web test", students: [] };

describe("the demo's class heatmap", () => {
  it("adds scored marks per chapter and outcome, keeps pending marks apart and flags weak questions", () => {
    const map = heatmapOf("c1", "now", [test, empty]);
    const [first, second] = map.tests;
    expect(first!.included).toBe(6);
    expect(first!.chapters).toEqual([
      {
        chapterKey: "xi-c2-introduction-to-dbms",
        students: 6,
        awarded: 15,
        scoredMax: 30,
        pendingMax: 0,
        percent: 50,
        state: "scored",
        lowSample: false,
      },
      {
        chapterKey: "xi-c3-impressive-web-designing",
        students: 4,
        awarded: 16,
        scoredMax: 16,
        pendingMax: 8,
        percent: 100,
        state: "partial",
        lowSample: true,
      },
    ]);
    // A question counts towards each of its outcomes.
    expect(first!.outcomes.map((c) => [c.outcomeKey, c.percent])).toEqual([
      ["db-o1", 50],
      ["db-o2", 16.67],
      ["web-o1", 100],
    ]);
    expect(first!.itemAlerts).toEqual([
      {
        itemIndex: 1,
        chapterKey: "xi-c2-introduction-to-dbms",
        students: 6,
        awarded: 3,
        scoredMax: 18,
        percent: 16.67,
        outcomeKeys: ["db-o1", "db-o2"],
        questionIds: ["q1"],
      },
    ]);
    // A test nobody has sat yet still has its chapters, with nothing to show in them.
    expect(second!.chapters.map((c) => [c.percent, c.state, c.students])).toEqual([
      [null, "empty", 0],
      [null, "empty", 0],
    ]);
    expect(map.overall.map((c) => [c.chapterKey, c.percent, c.students])).toEqual([
      ["xi-c2-introduction-to-dbms", 50, 6],
      ["xi-c3-impressive-web-designing", 100, 4],
    ]);
  });

  it("puts what fell below the line in the re-teach set, for all tests or one", () => {
    const all = reteachOf("c1", "now", [test, empty], null);
    expect(all).toMatchObject({
      assignmentId: null,
      rule: { belowPercent: 50, minStudents: 2 },
      chapterKeys: [],
      outcomeKeys: ["db-o2"],
      questionIds: ["q1"],
    });
    expect(reteachOf("c1", "now", [test, empty], "a2")).toMatchObject({
      assignmentId: "a2",
      chapterKeys: [],
      outcomeKeys: [],
      questionIds: [],
    });
  });

  it("changes when a student submits and the grade run scores the class test", async () => {
    const { api, as, ws } = deskSetUp();
    await as("teacher");
    const ct1 = async () =>
      valueOf(await api.teacherResults.classHeatmap(SCHOOL, "cls_11a")).tests.find(
        (t) => t.assignmentId === CT1,
      )!;

    // One attempt waits for the grade run and one is still being written: marks are pending.
    const before = await ct1();
    expect(before.included).toBe(0);
    expect(before.chapters.every((c) => c.percent === null && c.lowSample)).toBe(true);
    const pendingBefore = before.chapters.reduce((s, c) => s + c.pendingMax, 0);
    expect(pendingBefore).toBeGreaterThan(0);

    const open = [...ws.world.attempts.attempts.values()].find(
      (a) => a.record.assignmentId === CT1 && a.record.state === "in_progress",
    )!;
    ws.world.attempts.submit(SCHOOL, open.record.id, open.membershipId);
    const submitted = await ct1();
    expect(submitted.chapters.reduce((s, c) => s + c.pendingMax, 0)).toBeGreaterThan(pendingBefore);

    valueOf(await api.teacher.runObjectiveGrading(SCHOOL, CT1));
    const scored = await ct1();
    expect(scored.included).toBe(2);
    expect(scored.chapters.some((c) => c.percent !== null && c.students === 2)).toBe(true);
  });

  it("gives XI-A one column per chapter of its own syllabus, across every test and outcome", async () => {
    const { api, as, ws } = deskSetUp();
    await as("teacher");
    // Every test scored, so every chapter a test asks about has cells.
    for (const a of ws.world.attempts.attempts.values())
      if (a.record.state === "in_progress")
        ws.world.attempts.submit(SCHOOL, a.record.id, a.membershipId);
    valueOf(await api.teacher.runObjectiveGrading(SCHOOL, CT1));
    const map = valueOf(await api.teacherResults.classHeatmap(SCHOOL, "cls_11a"));
    const keys = [
      ...map.overall.map((c) => c.chapterKey),
      ...map.tests.flatMap((t) => t.chapters.map((c) => c.chapterKey)),
      ...map.tests.flatMap((t) => t.itemAlerts.map((a) => a.chapterKey)),
    ];
    expect(keys.length).toBeGreaterThan(0);
    expect(keys.every((k) => /^xi-c\d-/.test(k))).toBe(true);
    const overall = map.overall.map((c) => c.chapterKey);
    expect(new Set(overall).size).toBe(overall.length);
    expect(overall).toContain("xi-c2-introduction-to-dbms");
    expect(map.overallOutcomes.every((o) => !o.outcomeKey.startsWith("xii-"))).toBe(true);
    const reteach = valueOf(await api.teacherResults.reteachSet(SCHOOL, "cls_11a"));
    expect(reteach.chapterKeys.every((k) => k.startsWith("xi-c"))).toBe(true);
  });

  it("is read only by the class's teachers and the school's administrators", async () => {
    const { api, as } = deskSetUp();
    await as("teacher");
    expect(codeOf(await api.teacherResults.classHeatmap(SCHOOL, "cls_12a"))).toBe(
      "PERMISSION_DENIED",
    );
    expect(codeOf(await api.teacherResults.classHeatmap(SCHOOL, "cls_nope"))).toBe("NOT_FOUND");
    expect(codeOf(await api.teacherResults.reteachSet(SCHOOL, "cls_11a", "asg_12a_rev"))).toBe(
      "NOT_FOUND",
    );
    const xiB = valueOf(await api.teacherResults.reteachSet(SCHOOL, "cls_11b", "asg_11b_db"));
    expect(xiB.chapterKeys).toContain("xi-c2-introduction-to-dbms");
    await as("school_admin");
    expect(codeOf(await api.teacherResults.classHeatmap(SCHOOL, "cls_12a"))).toBe("ok");
    await as("student");
    expect(codeOf(await api.teacherResults.classHeatmap(SCHOOL, "cls_11a"))).toBe(
      "PERMISSION_DENIED",
    );
  });
});
