import { DemoAttemptService } from "../attempts/service";
import { defaultAttemptSeed } from "../attempts/seed";
import type { KeyLookup } from "../practice/grading";
import { DemoResults } from "./operations";

const SCHOOL = "sch_demo";
const STUDENT = "mem_stu_1";
type Body = Record<string, unknown>;

const held = new Set<string>();

function setUp() {
  held.clear();
  let now = Date.parse("2026-07-08T06:00:00.000Z");
  const attempts = new DemoAttemptService({ ...defaultAttemptSeed(now), practice: [] }, () => now);
  const later = (ms: number) => (now += ms);
  const keys: KeyLookup = (item) => {
    const q = attempts.seed.questions.find((x) => x.versionId === item.versionId);
    return q ? { body: q.body, explanation: `About ${q.questionId}.` } : null;
  };
  const voids = new Set<string>();
  const results = new DemoResults(attempts, keys, {
    info: (id) => {
      const a = attempts.seed.assignments.find((x) => x.id === id);
      return a
        ? {
            title: a.title,
            closesAt: a.closesAt,
            heldSolutions: held.has(id),
            source: "online",
            voided: (attemptId) => voids.has(attemptId),
          }
        : null;
    },
    givenTo: () => attempts.seed.assignments.map((a) => a.id),
  });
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
  return { attempts, results, attemptId: id, voids, later };
}

describe("class-test results", () => {
  it("lists a closed test as awaiting its result until it is released", () => {
    const { results } = setUp();
    // Class test 2 is still to come; the closed one the student missed is listed too.
    expect(results.listFor(STUDENT).map((r) => [r.assignmentId, r.released, r.awarded])).toEqual([
      ["asg_ct1", false, null],
      ["asg_ct0", false, null],
    ]);
    expect(results.readFor(STUDENT, "asg_ct1")).toMatchObject({
      status: 409,
      body: { error: { code: "RESULTS_NOT_RELEASED" } },
    });
    expect(results.readFor(STUDENT, "asg_ct2").status).toBe(404);
  });

  it("keeps marks with the attempt they were given for, whichever attempt counts later", () => {
    const { attempts, results, attemptId, later } = setUp();
    const mark = { awarded: 2, feedback: null, criteria: [] };
    expect(results.setItemMarks("asg_ct1", STUDENT, 5, mark)).toBeNull();
    expect([...results.marksFor("asg_ct1", STUDENT, attemptId).keys()]).toEqual([5]);
    expect(results.marksFor("asg_ct1", STUDENT, "att_other").size).toBe(0);
    // A retake counts now; its marks are its own and the first attempt keeps what it was given.
    later(60000);
    const started = attempts.start(SCHOOL, "asg_ct1", STUDENT).body as { attempt: { id: string } };
    later(60000);
    attempts.submit(SCHOOL, started.attempt.id, STUDENT);
    results.setItemMarks("asg_ct1", STUDENT, 5, { awarded: 1, feedback: null, criteria: [] });
    expect(results.marksFor("asg_ct1", STUDENT, attemptId).get(5)?.awarded).toBe(2);
    expect(results.marksFor("asg_ct1", STUDENT, started.attempt.id).get(5)?.awarded).toBe(1);
  });

  it("shows none of a replaced attempt's marks on the retake that followed", () => {
    const { attempts, results, later } = setUp();
    const mark = { awarded: 2, feedback: "Name where the state lives.", criteria: [] };
    expect(results.setItemMarks("asg_ct1", STUDENT, 5, mark)).toBeNull();
    // A second attempt, sat before the next grade run turned marking to it.
    later(60000);
    const started = attempts.start(SCHOOL, "asg_ct1", STUDENT).body as { attempt: { id: string } };
    later(60000);
    attempts.submit(SCHOOL, started.attempt.id, STUDENT);
    expect(results.standingOf("asg_ct1", STUDENT)?.attempt?.id).toBe(started.attempt.id);
    expect(results.readyToRelease("asg_ct1", STUDENT)).toBe(false);
    results.release("asg_ct1", [STUDENT]);
    const items = (results.readFor(STUDENT, "asg_ct1").body as Body).items as Body[];
    expect(items[5]).toMatchObject({ awarded: 0, feedback: null, criteria: [] });
  });

  it("adds auto-checked and teacher marks over the items that count", () => {
    const { results } = setUp();
    expect(results.readyToRelease("asg_ct1", STUDENT)).toBe(false);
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
    // The program (item 6) does not count: the short answer came first in "any 1 of 2".
    expect(results.readyToRelease("asg_ct1", STUDENT)).toBe(true);
    results.release("asg_ct1", [STUDENT]);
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
    expect(results.standingOf("asg_ct0", STUDENT)?.standing).toBe("absent");
    expect(results.readyToRelease("asg_ct0", STUDENT)).toBe(true);
    results.release("asg_ct0", [STUDENT]);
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
    held.add("asg_ct1");
    results.release("asg_ct1", [STUDENT]);
    const items = (results.readFor(STUDENT, "asg_ct1").body as Body).items as Body[];
    expect(items.every((i) => i.withheld === true && i.review === null)).toBe(true);
  });
});

describe("a test with nothing to mark", () => {
  it("is missed once it has closed, released or not, and a voided attempt only then", () => {
    const { results, attemptId, voids, later } = setUp();
    const missed = () =>
      Object.fromEntries(results.listFor(STUDENT).map((r) => [r.assignmentId, r.missed]));
    // Class test 0 closed without the student; class test 1 is still open.
    expect(missed()).toEqual({ asg_ct1: false, asg_ct0: true });
    results.release("asg_ct0", [STUDENT]);
    voids.add(attemptId);
    expect(missed()).toEqual({ asg_ct1: false, asg_ct0: true });
    later(30 * 24 * 3600000);
    expect(missed()).toMatchObject({ asg_ct1: true, asg_ct0: true });
  });
});

describe("a voided attempt", () => {
  it("leaves the student with no marks once released", () => {
    const { results, attemptId, voids } = setUp();
    voids.add(attemptId);
    expect(results.standingOf("asg_ct1", STUDENT)?.standing).toBe("void");
    results.release("asg_ct1", [STUDENT]);
    expect(results.readFor(STUDENT, "asg_ct1").body).toMatchObject({
      awarded: null,
      max: null,
      items: [],
    });
  });
});
