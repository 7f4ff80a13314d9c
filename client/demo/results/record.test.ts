import { DemoAttemptService } from "../attempts/service";
import { defaultAttemptSeed } from "../attempts/seed";
import type { KeyLookup } from "../practice/grading";
import { DemoResults } from "./record";

const SCHOOL = "sch_demo";
const STUDENT = "mem_stu_1";
type Body = Record<string, unknown>;

function setUp() {
  const now = Date.parse("2026-07-08T06:00:00.000Z");
  const attempts = new DemoAttemptService({ ...defaultAttemptSeed(now), practice: [] }, () => now);
  const keys: KeyLookup = (item) => {
    const q = attempts.seed.questions.find((x) => x.versionId === item.versionId);
    return q ? { body: q.body, explanation: `About ${q.questionId}.` } : null;
  };
  const results = new DemoResults(attempts, keys);
  // Class test 1: eight questions, items 5 and 6 (short answer, program) form "answer any 1 of 2".
  const started = attempts.start(SCHOOL, "asg_ct1", STUDENT).body as { attempt: { id: string } };
  const id = started.attempt.id;
  attempts.save(SCHOOL, id, STUDENT, {
    expectedRevision: 0,
    writerEpoch: 1,
    responses: [
      { itemIndex: 0, answer: { kind: "options", optionIds: ["a"] } }, // right, 1
      { itemIndex: 1, answer: { kind: "options", optionIds: ["b"] } }, // half of 2
      { itemIndex: 2, answer: { kind: "boolean", value: true } }, // wrong
      { itemIndex: 5, answer: { kind: "text", text: "Sessions keep state on the server." } },
      { itemIndex: 6, answer: { kind: "text", text: "<h1>Hi</h1>" } },
    ],
  });
  attempts.submit(SCHOOL, id, STUDENT);
  return { attempts, results, attemptId: id };
}

describe("class-test results", () => {
  it("lists a closed test as awaiting its result until it is released", () => {
    const { results } = setUp();
    expect(results.listFor(STUDENT)).toEqual([
      expect.objectContaining({
        assignmentId: "asg_ct1",
        released: false,
        awarded: null,
        max: null,
      }),
    ]);
    expect(results.readFor(STUDENT, "asg_ct1")).toMatchObject({
      status: 409,
      body: { error: { code: "RESULTS_NOT_RELEASED" } },
    });
    expect(results.readFor(STUDENT, "asg_ct2").status).toBe(404);
  });

  it("adds auto-checked and teacher marks over the items that count", () => {
    const { results } = setUp();
    expect(
      results.setItemMarks("asg_ct1", STUDENT, 5, { awarded: 4, feedback: null, criteria: [] })
        ?.body,
    ).toMatchObject({
      error: { code: "MARKS_OUT_OF_RANGE" },
    });
    results.setItemMarks("asg_ct1", STUDENT, 5, {
      awarded: 2,
      feedback: "Name where the state lives.",
      criteria: [{ id: "c1", description: "State", max: 3, awarded: 2 }],
    });
    results.release("asg_ct1");
    results.correct("asg_ct1", STUDENT, "Question 2 was re-marked.");
    const read = results.readFor(STUDENT, "asg_ct1").body as Body;
    const items = read.items as Body[];
    expect(items.map((i) => [i.awarded, i.max, i.counted])).toEqual([
      [1, 1, true],
      [1, 2, true],
      [0, 1, true],
      [0, 1, true],
      [0, 4, true],
      [2, 3, true],
      [0, 3, false],
      [0, 1, true],
    ]);
    expect(read).toMatchObject({
      awarded: 4,
      max: 13,
      correction: { reason: "Question 2 was re-marked." },
    });
    expect(items[5]).toMatchObject({
      feedback: "Name where the state lives.",
      criteria: [{ awarded: 2 }],
    });
    expect((items[0]!.review as Body).key).toMatchObject({
      correctOptionIds: ["a"],
      explanation: "About q_sc1.",
    });
    expect(results.listFor(STUDENT)[0]).toMatchObject({ released: true, awarded: 4, max: 13 });
  });

  it("releases an absent student's result with no marks", () => {
    const { results } = setUp();
    results.absent("asg_ct0", STUDENT);
    results.release("asg_ct0");
    expect(results.readFor(STUDENT, "asg_ct0").body).toMatchObject({
      released: true,
      awarded: null,
      max: null,
      items: [],
    });
    expect(results.listFor(STUDENT).find((r) => r.assignmentId === "asg_ct0")).toMatchObject({
      released: true,
      awarded: null,
    });
  });

  it("keeps keys back while a held test is still open", () => {
    const { results } = setUp();
    results.test("asg_ct1")!.heldSolutions = true;
    results.release("asg_ct1");
    const items = (results.readFor(STUDENT, "asg_ct1").body as Body).items as Body[];
    expect(items.every((i) => i.withheld === true && i.review === null)).toBe(true);
  });
});
