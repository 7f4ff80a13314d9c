import type { Api } from "../../core/service";
import type { GradingRow } from "../../core/service/catalogue/teacher";
import { DEMO_SCHOOL_ID } from "../index";
import { deskSetUp, valueOf } from "../testing/desk";

const SCHOOL = DEMO_SCHOOL_ID;
const CT1 = "asg_ct1";
const AARAV = "mem_stu_1";
// Class test 1's short answer; the program beside it in "any 1 of 2" is left empty.
const WRITTEN = 5;

const codeOf = (r: { ok: boolean; error?: { code: string | null } }) =>
  r.ok ? "ok" : r.error!.code;

async function rowOf(api: Api): Promise<GradingRow> {
  const queue = valueOf(await api.teacher.gradingQueue(SCHOOL, CT1));
  return queue.rows.find((r) => r.membershipId === AARAV)!;
}

async function sit(api: Api, text: string): Promise<string> {
  const view = valueOf(await api.student.startAssignment(SCHOOL, CT1));
  const id = view.attempt.id;
  valueOf(
    await api.attempts.save(SCHOOL, id, {
      expectedRevision: 0,
      writerEpoch: 1,
      responses: [
        { itemIndex: 0, answer: { kind: "options", optionIds: ["a"] } },
        { itemIndex: WRITTEN, answer: { kind: "text", text } },
      ],
    }),
  );
  valueOf(await api.attempts.submit(SCHOOL, id));
  return id;
}

async function mark(api: Api, awarded: number, feedback: string) {
  valueOf(await api.teacher.runObjectiveGrading(SCHOOL, CT1));
  const row = await rowOf(api);
  return api.teacher.gradeItem(SCHOOL, CT1, row.attemptId!, {
    expectedGeneration: row.generation,
    itemIndex: WRITTEN,
    awarded,
    feedback,
    criteria: [{ id: "c1", awarded }],
  });
}

const seen = async (api: Api) => {
  const listed = valueOf(await api.student.results(SCHOOL)).results.find(
    (r) => r.assignmentId === CT1,
  );
  const read = await api.student.result(SCHOOL, CT1);
  return {
    listed: listed && [listed.released, listed.awarded],
    read: read.ok ? [read.value.awarded, read.value.items[WRITTEN]!.feedback] : codeOf(read),
  };
};

// Aarav sits class test 1, the teacher gives the short answer 2 of 3 and releases (3 of 13),
// then Aarav sits it again.
async function retakeAfterRelease() {
  const desk = deskSetUp();
  await desk.as("student");
  const first = await sit(desk.api, "State stays on the server.");
  await desk.as("teacher");
  valueOf(await mark(desk.api, 2, "Say where the id is kept."));
  valueOf(await desk.api.teacherResults.releaseResults(SCHOOL, CT1, "graded"));
  desk.ws.world.attempts.advanceClock(60000);
  await desk.as("student");
  const retake = await sit(desk.api, "A cookie.");
  return { ...desk, first, retake };
}

describe("a retake after release", () => {
  it("is marked and released on its own while the student keeps the released result", async () => {
    const { api, as, retake } = await retakeAfterRelease();
    expect(await seen(api)).toEqual({
      listed: [true, 3],
      read: [3, "Say where the id is kept."],
    });

    await as("teacher");
    expect(await rowOf(api)).toMatchObject({
      attemptId: retake,
      status: "pending",
      released: false,
      generation: null,
    });
    valueOf(await mark(api, 0, "Not enough."));
    expect(await rowOf(api)).toMatchObject({ status: "graded", released: false, awarded: 1 });

    // Until the retake is released the student still reads the first attempt's result.
    await as("student");
    expect(await seen(api)).toEqual({ listed: [true, 3], read: [3, "Say where the id is kept."] });

    await as("teacher");
    expect(valueOf(await api.teacherResults.releaseResults(SCHOOL, CT1, "graded"))).toMatchObject({
      released: 1,
    });
    await as("student");
    expect(await seen(api)).toEqual({ listed: [true, 1], read: [1, "Not enough."] });
  });

  it("once voided, gives back the first attempt's marks, feedback and release", async () => {
    const { api, as, first, retake } = await retakeAfterRelease();
    await as("teacher");
    valueOf(await mark(api, 1, "Half right."));
    const before = valueOf(await api.teacher.gradingQueue(SCHOOL, CT1)).releasedAt;
    valueOf(await api.teacherResults.voidAttempt(SCHOOL, CT1, retake, "administrative_error"));

    const row = await rowOf(api);
    expect(row).toMatchObject({
      attemptId: first,
      status: "graded",
      released: true,
      generation: 2,
      awarded: 3,
    });
    expect(row.items[WRITTEN]).toMatchObject({
      status: "teacher",
      awarded: 2,
      feedback: "Say where the id is kept.",
      criteria: [{ id: "c1", awarded: 2 }],
    });
    expect(valueOf(await api.teacher.gradingQueue(SCHOOL, CT1)).releasedAt).toBe(before);
    expect(codeOf(await api.teacherResults.releaseResults(SCHOOL, CT1, "graded"))).toBe(
      "GRADING_INCOMPLETE",
    );

    await as("student");
    expect(await seen(api)).toEqual({ listed: [true, 3], read: [3, "Say where the id is kept."] });
  });

  it("shows nothing released once the released attempt itself is voided", async () => {
    const { api, as, first } = await retakeAfterRelease();
    await as("teacher");
    valueOf(await api.teacherResults.voidAttempt(SCHOOL, CT1, first, "integrity_concern"));
    await as("student");
    expect(await seen(api)).toEqual({
      listed: [false, null],
      read: "RESULTS_NOT_RELEASED",
    });
  });
});
