import { DEMO_SCHOOL_ID } from "../index";
import { deskSetUp, valueOf } from "../testing/desk";

const SCHOOL = DEMO_SCHOOL_ID;

const codeOf = (r: { ok: boolean; error?: { code: string | null } }) =>
  r.ok ? "ok" : r.error!.code;

async function asTeacher() {
  const desk = deskSetUp();
  await desk.as("teacher");
  return desk;
}

describe("practical review in the demo", () => {
  it("shows rows in every state, with files and observations, and only the teacher's classes", async () => {
    const { api } = await asTeacher();
    const list = valueOf(await api.teacher.practicalAssignments(SCHOOL));
    expect(list.map((a) => a.classroomId).every((c) => c === "cls_11a" || c === "cls_11b")).toBe(
      true,
    );
    const queue = valueOf(await api.teacher.practicalQueue(SCHOOL, "prc_11a_dbms"));
    expect(Object.fromEntries(queue.rows.map((r) => [r.membershipId, r.status]))).toEqual({
      mem_stu_1: "submitted",
      mem_stu_2: "submitted",
      mem_stu_3: "pending",
      mem_stu_4: "submitted",
    });
    expect(queue.rows[1]!.observations).toHaveLength(1);
    const files = valueOf(await api.teacherRecords.evidenceFiles(SCHOOL, "prc_11a_dbms"));
    expect(files.files.map((f) => f.state).sort()).toEqual([
      "pending",
      "rejected",
      "released",
      "released",
    ]);
    const xii = valueOf(await api.teacher.practicalQueue(SCHOOL, "prc_11a_sheet"));
    expect(
      xii.rows.find((r) => r.membershipId === "mem_stu_4")?.correction?.flaggedSignoffId,
    ).toMatch(/\S/);
    expect(codeOf(await api.teacher.practicalQueue(SCHOOL, "prc_12a_php"))).toBe(
      "PERMISSION_DENIED",
    );
  });

  it("takes marks with the generation, refuses bad ones, and releases once all are marked", async () => {
    const { api } = await asTeacher();
    const id = "prc_11a_dbms";
    const row = async (m: string) =>
      valueOf(await api.teacher.practicalQueue(SCHOOL, id)).rows.find((r) => r.membershipId === m)!;
    const before = await row("mem_stu_2");
    const grade = (marks: Record<string, number | null>, generation = before.generation) =>
      api.teacher.gradePractical(SCHOOL, id, "mem_stu_2", {
        expectedGeneration: generation,
        marks,
      });

    expect(codeOf(await grade({ design: 2.5, queries: null, record: null }))).toBe(
      "MARKS_NOT_WHOLE",
    );
    expect(codeOf(await grade({ design: 5, queries: null, record: null }))).toBe(
      "MARKS_OUT_OF_RANGE",
    );
    expect(codeOf(await grade({ design: 1, queries: null, record: null }, 99))).toBe(
      "REVISION_CONFLICT",
    );
    expect(await row("mem_stu_2")).toMatchObject({ generation: before.generation });

    valueOf(await grade({ design: 3, queries: null, record: 2 }));
    expect(await row("mem_stu_2")).toMatchObject({ status: "pending", awarded: 5, pendingMax: 4 });
    expect(codeOf(await api.teacherRecords.releasePracticals(SCHOOL, id))).toBe(
      "GRADING_INCOMPLETE",
    );
    for (const m of ["mem_stu_1", "mem_stu_2", "mem_stu_3", "mem_stu_4"]) {
      const r = await row(m);
      valueOf(
        await api.teacher.gradePractical(SCHOOL, id, m, {
          expectedGeneration: r.generation,
          marks: { design: 4, queries: 3, record: 2 },
        }),
      );
    }
    valueOf(await api.teacherRecords.releasePracticals(SCHOOL, id));
    // After release only a correction with a reason changes marks; observations are closed.
    const now = await row("mem_stu_2");
    expect(codeOf(await grade({ design: 1, queries: 1, record: 1 }, now.generation))).toBe(
      "RESULTS_RELEASED",
    );
    expect(
      codeOf(await api.teacherRecords.addObservation(SCHOOL, id, "mem_stu_2", "Neat work")),
    ).toBe("RESULTS_RELEASED");
    const correct = (reason: string) =>
      api.teacherRecords.correctPractical(SCHOOL, id, "mem_stu_2", {
        expectedGeneration: now.generation,
        marks: { design: 4, queries: 4, record: 2 },
        reason,
      });
    expect(codeOf(await correct(" abcd "))).toBe("VALIDATION_FAILED");
    valueOf(await correct("The third query was right after all."));
    expect(await row("mem_stu_2")).toMatchObject({
      awarded: 10,
      correction: { reason: "The third query was right after all." },
    });
  });

  it("keeps release and correction for holders of grades.release", async () => {
    const desk = await asTeacher();
    desk.ws.world.membership("mem_tch_1")!.capabilities = ["content.author"];
    expect(codeOf(await desk.api.teacherRecords.releasePracticals(SCHOOL, "prc_11a_evenodd"))).toBe(
      "PERMISSION_DENIED",
    );
    expect(
      codeOf(
        await desk.api.teacherRecords.correctPractical(SCHOOL, "prc_11a_sheet", "mem_stu_2", {
          expectedGeneration: 1,
          marks: { formulas: 4, chart: 3, format: 3 },
          reason: "Re-checked the chart",
        }),
      ),
    ).toBe("PERMISSION_DENIED");
  });
});

describe("journal review in the demo", () => {
  it("asks for changes the student then reads, and signs off and reopens with grades.release", async () => {
    const desk = await asTeacher();
    const { api } = desk;
    const progress = valueOf(await api.teacherRecords.journalProgress(SCHOOL, "cls_11a"));
    expect(
      Object.fromEntries(progress.rows.map((r) => [r.membershipId, [r.met, r.signed]])),
    ).toEqual({
      mem_stu_1: [false, false],
      mem_stu_2: [false, false],
      mem_stu_3: [true, false],
      mem_stu_4: [true, true],
    });

    const journal = valueOf(await api.teacher.journal(SCHOOL, "cls_11a", "mem_stu_1"));
    const waiting = journal.entries.find((e) => e.status === "pending")!;
    const review = (reason: string) =>
      api.teacher.reviewJournalEntry(SCHOOL, waiting.id, "changes_requested", reason);
    expect(codeOf(await review("  ok "))).toBe("VALIDATION_FAILED");
    valueOf(await review("Add the caption of your table."));
    expect(codeOf(await review("Again please"))).toBe("REVISION_CONFLICT");

    await desk.as("student");
    const mine = valueOf(await api.student.journals(SCHOOL)).find(
      (j) => j.classroomId === "cls_11a",
    )!;
    expect(mine.entries.find((e) => e.id === waiting.id)).toMatchObject({
      status: "changes_requested",
      reviewReason: "Add the caption of your table.",
    });

    await desk.as("teacher");
    expect(codeOf(await api.teacherRecords.signOffJournal(SCHOOL, "cls_11a", "mem_stu_1"))).toBe(
      "JOURNAL_INCOMPLETE",
    );
    const signed = valueOf(await api.teacherRecords.signOffJournal(SCHOOL, "cls_11a", "mem_stu_3"));
    expect(signed.state).toBe("signed");
    const accepted = valueOf(await api.teacher.journal(SCHOOL, "cls_11a", "mem_stu_3")).entries[0]!;
    expect(
      codeOf(await api.teacher.reviewJournalEntry(SCHOOL, accepted.id, "accepted", null)),
    ).toBe("JOURNAL_SIGNED_OFF");
    expect(codeOf(await api.teacherRecords.reopenJournal(SCHOOL, "cls_11a", signed.id, "  "))).toBe(
      "VALIDATION_FAILED",
    );
    valueOf(await api.teacherRecords.reopenJournal(SCHOOL, "cls_11a", signed.id, "Recheck DBMS"));
    expect(valueOf(await api.teacher.journal(SCHOOL, "cls_11a", "mem_stu_3")).signoff?.state).toBe(
      "reopened",
    );

    desk.ws.world.membership("mem_tch_1")!.capabilities = [];
    expect(codeOf(await api.teacherRecords.signOffJournal(SCHOOL, "cls_11a", "mem_stu_3"))).toBe(
      "PERMISSION_DENIED",
    );
  });
});
