import { DEMO_SCHOOL_ID } from "../index";
import { demoSchool } from "../people/testing";
import { deskSetUp, valueOf } from "../testing/desk";

const SCHOOL = DEMO_SCHOOL_ID;

async function studentJournals() {
  const desk = deskSetUp();
  await desk.as("student");
  const [journal] = valueOf(await desk.api.student.journals(SCHOOL));
  return { desk, journal: journal! };
}

const entry = (sopKey: string, evidence: string, expectedVersion: number) => ({
  trackKey: sopKey.replace(/-sop\d+$/, ""),
  sopKey,
  evidence,
  expectedVersion,
  practicalAssignmentId: null,
});

describe("the demo journals", () => {
  it("give the student this year's XI journal, partly complete, with one entry sent back", async () => {
    const { journal } = await studentJournals();
    expect(journal).toMatchObject({
      classroomId: "cls_11a",
      standard: 11,
      pending: 1,
      signoff: null,
    });
    expect(journal.completeness).toMatchObject({ met: false, total: 3, unmet: ["tracks:2/4"] });
    const sentBack = journal.entries.find((e) => e.status === "changes_requested");
    expect(sentBack?.reviewReason).toMatch(/\S/);
  });

  it("keep a XII student's current journal and last year's signed-off XI journal", async () => {
    const desk = deskSetUp();
    const journals = valueOf(await desk.apiFor("usr_stu_9").student.journals(SCHOOL));
    expect(journals.map((j) => [j.standard, j.signoff?.state ?? null])).toEqual([
      [12, null],
      [11, "signed"],
    ]);
    expect(journals[0]!.completeness.unmet).toEqual([
      "bucket:xii-sop-javascript:3/4",
      "bucket:xii-sop-php:1/3",
      "total:9/12",
    ]);
    const signed = journals[1]!;
    const write = await desk
      .apiFor("usr_stu_9")
      .student.submitJournalEntry(
        SCHOOL,
        signed.classroomId,
        entry("xi-sop-dbms-sop2", "Joins", 0),
      );
    expect(write.ok ? null : write.error.code).toBe("JOURNAL_SIGNED_OFF");
  });

  it("take a resubmission as the next version, waiting for review", async () => {
    const { desk, journal } = await studentJournals();
    const sentBack = journal.entries.find((e) => e.status === "changes_requested")!;
    const sent = await desk.api.student.submitJournalEntry(
      SCHOOL,
      "cls_11a",
      entry(sentBack.sopKey, "Tested 7 (odd), 12 (even) and 0 (even).", 1),
    );
    expect(sent.ok).toBe(true);
    const [after] = valueOf(await desk.api.student.journals(SCHOOL));
    const versions = after!.entries.filter((e) => e.sopKey === sentBack.sopKey);
    expect(versions.map((e) => [e.version, e.status])).toEqual([
      [2, "pending"],
      [1, "changes_requested"],
    ]);
    expect(after!.pending).toBe(2);
  });

  it.each<[string, ReturnType<typeof entry>, string]>([
    [
      "a stale version",
      entry("xi-sop-client-side-scripting-sop1", "New text", 0),
      "REVISION_CONFLICT",
    ],
    ["an accepted SOP", entry("xi-sop-daily-computing-sop1", "Again", 1), "JOURNAL_ENTRY_ACCEPTED"],
    ["blank evidence", entry("xi-sop-dbms-sop1", "   ", 0), "VALIDATION_FAILED"],
    [
      "evidence over 20000 code points",
      entry("xi-sop-dbms-sop1", "अ".repeat(20001), 0),
      "VALIDATION_FAILED",
    ],
    [
      "an SOP of another track",
      { ...entry("xi-sop-dbms-sop1", "x", 0), trackKey: "xi-sop-php" },
      "VALIDATION_FAILED",
    ],
  ])("refuse %s", async (_, request, code) => {
    const { desk } = await studentJournals();
    const result = await desk.api.student.submitJournalEntry(SCHOOL, "cls_11a", request);
    expect(result.ok ? null : result.error.code).toBe(code);
  });

  it("count evidence in characters, not UTF-16 units", async () => {
    const { desk } = await studentJournals();
    const wide = "📊".repeat(20000);
    const sent = await desk.api.student.submitJournalEntry(
      SCHOOL,
      "cls_11a",
      entry("xi-sop-dbms-sop1", wide, 0),
    );
    expect(sent.ok).toBe(true);
  });

  it("export the journal as CSV with the Marathi text as written", async () => {
    const { desk } = await studentJournals();
    const csv = valueOf(await desk.api.student.journalCsv(SCHOOL, "cls_11a"));
    const lines = csv.split("\r\n");
    expect(lines[0]).toBe(
      "Track,SOP,SOP key,Version,Status,Submitted at,Reviewed at,Teacher's note,Evidence",
    );
    expect(csv).toContain("मराठी भाग Unicode फॉन्टमध्ये");
    expect(csv).toContain(
      "Daily computing,Daily computing · SOP 1,xi-sop-daily-computing-sop1,1,accepted",
    );
    expect(csv.endsWith("\r\n")).toBe(true);
  });

  it("keep one student out of another's classroom and staff out of the student operations", async () => {
    const { desk } = await studentJournals();
    const other = await desk.api.student.submitJournalEntry(
      SCHOOL,
      "cls_12a",
      entry("xii-sop-php-sop3", "x", 0),
    );
    expect(other.ok ? null : other.error.code).toBe("NOT_FOUND");
    await desk.as("teacher");
    const staff = await desk.api.student.journals(SCHOOL);
    expect(staff.ok ? null : staff.error.code).toBe("PERMISSION_DENIED");
  });

  it("give a student the office adds before journals are first opened no invented entries", async () => {
    const { world, admin, as } = demoSchool();
    const staged = valueOf(
      await admin.workspace.stageRoster(SCHOOL, {
        classroomId: "cls_12a",
        rows: [{ rollNumber: 40, displayName: "Kiran Pawar", dateOfBirth: "2009-02-11" }],
      }),
    );
    const checked = valueOf(await admin.workspace.checkRoster(SCHOOL, staged.id, staged.revision));
    valueOf(await admin.workspace.commitRoster(SCHOOL, checked.id));
    const added = world.data.memberships.find(
      (m) => m.classroomIds.includes("cls_12a") && m.rollNumber === 40,
    )!;

    const journals = valueOf(await as(added.appUserId).student.journals(SCHOOL));
    expect(journals.flatMap((j) => j.entries)).toEqual([]);
    expect(journals.some((j) => j.signoff !== null)).toBe(false);
    const teacher = as("usr_tch_2");
    const { rows } = valueOf(await teacher.teacherRecords.journalProgress(SCHOOL, "cls_12a"));
    expect(rows.find((r) => r.membershipId === added.membershipId)).toMatchObject({
      total: 0,
      pending: 0,
      signed: false,
    });
    expect(rows.find((r) => r.membershipId === "mem_stu_9")).toMatchObject({
      total: expect.any(Number),
    });
    expect(rows.find((r) => r.membershipId === "mem_stu_9")!.total).toBeGreaterThan(0);
  });
});
