// @vitest-environment node
import type { Result } from "../../core/result";
import type { AttemptView } from "../../core/service";
import { assignmentsOf } from "../assignments/state";
import { answerKeyOf } from "../practice/inspector";
import { demoFacades, SCHOOL } from "../school/testing";

const MINUTE = 60000;
const REHEARSAL = "asg_11a_rehearsal";

const codeOf = (result: Result<unknown>) => (result.ok ? "ok" : result.error.code);

async function started() {
  const school = demoFacades();
  const { api } = school.student;
  const view = await api.student.startAssignment(SCHOOL, REHEARSAL);
  if (!view.ok) throw new Error(`not started: ${view.error.code}`);
  let attempt: AttemptView["attempt"] = view.value.attempt;
  const save = async (itemIndex: number, answer: unknown) => {
    const result = await api.attempts.save(SCHOOL, attempt.id, {
      expectedRevision: attempt.revision,
      writerEpoch: attempt.writerEpoch,
      responses: [{ itemIndex, answer: answer as never }],
    });
    if (result.ok) attempt = { ...attempt, revision: result.value.revision };
    return result;
  };
  const state = async () => {
    const read = await api.rehearsal.state(SCHOOL, attempt.id);
    if (!read.ok) throw new Error(`no rehearsal: ${read.error.code}`);
    return read.value;
  };
  return { school, api, attempt: () => attempt, save, state };
}

describe("the demo's board rehearsal", () => {
  it("opens with a ten-minute reading preview that takes no answers and no submits", async () => {
    const r = await started();
    const state = await r.state();
    expect(state).toMatchObject({ previewLocked: true, closed: false, submittedBlocks: 0 });
    expect(Date.parse(state.previewEndsAt) - Date.parse(r.attempt().startedAt)).toBe(10 * MINUTE);
    expect(state.blocks.map((b) => [b.sectionId, b.items])).toEqual([
      ["A", 4],
      ["B", 4],
    ]);
    expect(state.items).toBe(r.attempt().items.length);
    expect(codeOf(await r.save(0, { kind: "boolean", value: true }))).toBe("PREVIEW_LOCKED");
    expect(codeOf(await r.api.rehearsal.submitBlock(SCHOOL, r.attempt().id, "A"))).toBe(
      "PREVIEW_LOCKED",
    );
  });

  it("submits a section, counts answers changed since, and takes the section again", async () => {
    const r = await started();
    r.school.world.attempts.advanceClock(10 * MINUTE);
    const { items } = r.attempt();
    const a = items.findIndex((item) => item.sectionId === "A");
    const first = answerKeyOf(r.school.world, r.attempt().id)?.items[a]?.right;
    expect(first).toBeDefined();
    expect(codeOf(await r.save(a, first))).toBe("ok");

    const submitted = await r.api.rehearsal.submitBlock(SCHOOL, r.attempt().id, "A");
    const blockA = submitted.ok ? submitted.value.blocks[0] : null;
    expect(blockA).toMatchObject({ sectionId: "A", answered: 1, changedNotSubmitted: 0 });
    expect(blockA?.submittedAt).not.toBeNull();

    expect(codeOf(await r.save(a, null))).toBe("ok");
    expect((await r.state()).blocks[0]).toMatchObject({ answered: 0, changedNotSubmitted: 1 });
    expect((await r.state()).changedNotSubmitted).toBe(1);
    const again = await r.api.rehearsal.submitBlock(SCHOOL, r.attempt().id, "A");
    expect(again.ok && again.value.blocks[0]?.changedNotSubmitted).toBe(0);
    expect(codeOf(await r.api.rehearsal.submitBlock(SCHOOL, r.attempt().id, "Z"))).toBe(
      "VALIDATION_FAILED",
    );
  });

  it("refuses submits once the attempt has closed, and says so", async () => {
    const r = await started();
    r.school.world.attempts.advanceClock(61 * MINUTE);
    expect((await r.state()).closed).toBe(true);
    expect(codeOf(await r.api.rehearsal.submitBlock(SCHOOL, r.attempt().id, "A"))).toBe(
      "DEADLINE_PASSED",
    );
  });

  it("is not applicable to an ordinary class test, and nobody else's attempt is found", async () => {
    const r = await started();
    const ordinary = await r.api.student.startAssignment(SCHOOL, "asg_ct1");
    if (!ordinary.ok) throw new Error("class test 1 did not start");
    expect(codeOf(await r.api.rehearsal.state(SCHOOL, ordinary.value.attempt.id))).toBe(
      "REHEARSAL_NOT_APPLICABLE",
    );
    const classmate = r.school.as("usr_stu_2").api;
    expect(codeOf(await classmate.rehearsal.state(SCHOOL, r.attempt().id))).toBe("NOT_FOUND");
  });

  it("holds a classmate's section submitted before the demo began, changed since", async () => {
    const school = demoFacades();
    assignmentsOf(school.world);
    const mine = [...school.world.attempts.attempts.values()].find(
      (a) => a.record.assignmentId === REHEARSAL && a.membershipId === "mem_stu_2",
    );
    const read = await school.as("usr_stu_2").api.rehearsal.state(SCHOOL, mine!.record.id);
    expect(read.ok && read.value).toMatchObject({ previewLocked: false, submittedBlocks: 1 });
    expect(read.ok && read.value.blocks[0]).toMatchObject({ changedNotSubmitted: 1 });
  });
});
