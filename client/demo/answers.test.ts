import type { Result } from "../core/result";
import { createMedia, createWorkspace } from "../core/service";
import { demoApi, type DemoApi } from "./testing/demoApi";
import { DEMO_SCHOOL_ID } from "./index";

// Every read the client makes, asked of the seeded school as the persona who makes it: each
// answer must pass the catalogue's shape checks, so the demo and the catalogue agree on the
// shape of every record.

const S = DEMO_SCHOOL_ID;

async function read<T>(name: string, result: Promise<Result<T>>): Promise<T> {
  const answer = await result;
  if (!answer.ok) throw new Error(`${name}: ${answer.error.code} ${answer.error.status}`);
  return answer.value;
}

function facades(demo: DemoApi) {
  return {
    api: demo.api,
    workspace: createWorkspace(demo.config),
    media: createMedia(demo.config, { put: vi.fn() }),
  };
}

describe("the seeded school's answers", () => {
  it("have their catalogue shapes for the student", async () => {
    const demo = await demoApi("student");
    const { api, media } = facades(demo);
    await read("session.me", api.session.me());
    await read("session.compatibility", api.session.compatibility("linux", "1.0.0"));
    await read("notifications.list", api.notifications.list());
    await read("notifications.announcements", api.notifications.announcements(S, "cls_11a"));
    await read("account.notice", api.account.notice(S, "ntc_2026_1"));
    const mine = await read("student.myAssignments", api.student.myAssignments(S));
    expect(mine.length).toBeGreaterThan(0);
    await read("student.myAssignment", api.student.myAssignment(S, mine[0]!.id));
    await read("student.practiceOptions", api.student.practiceOptions(S));
    await read("student.attemptHistory", api.student.attemptHistory(S, { purpose: "practice" }));
    const results = await read("student.results", api.student.results(S));
    const released = results.results.find((r) => r.released);
    expect(released).toBeDefined();
    await read("student.result", api.student.result(S, released!.assignmentId));
    await read("student.practicals", api.student.practicals(S));
    await read("student.journals", api.student.journals(S));
    await read("student.journalCsv", api.student.journalCsv(S, "cls_11a"));
    await read("bookmarks.list", api.bookmarks.list(S));
    await read("progress.summary", api.progress.summary(S));
    await read("gallery.list", media.gallery.list(S));
    await read("profile.get", media.profile.get(S));
  });

  it("have their catalogue shapes for the teacher", async () => {
    const demo = await demoApi("teacher");
    const { api, media } = facades(demo);
    const classrooms = await read("teacher.classrooms", api.teacher.classrooms(S));
    const room = classrooms.find((c) => c.id === "cls_11a")!;
    await read("teacherRoster.students", api.teacherRoster.students(S, room.id));
    await read("teacher.papers", api.teacher.papers(S));
    const tests = await read("teacher.assignments", api.teacher.assignments(S));
    for (const test of tests.filter((t) => t.state === "published")) {
      await read("teacher.assignment", api.teacher.assignment(S, test.id));
      await read("teacher.gradingQueue", api.teacher.gradingQueue(S, test.id));
      await read("teacherResults.attemptLedger", api.teacherResults.attemptLedger(S, test.id));
      await read("teacherResults.classMarks", api.teacherResults.classMarks(S, test.id));
      await read("teacherAuthoring.paper", api.teacherAuthoring.paper(S, test.paperId));
    }
    await read("teacherResults.classHeatmap", api.teacherResults.classHeatmap(S, room.id));
    await read("teacherResults.reteachSet", api.teacherResults.reteachSet(S, room.id));
    const practicals = await read(
      "teacher.practicalAssignments",
      api.teacher.practicalAssignments(S),
    );
    for (const practical of practicals) {
      await read("teacher.practicalQueue", api.teacher.practicalQueue(S, practical.id));
      await read("teacherRecords.evidenceFiles", api.teacherRecords.evidenceFiles(S, practical.id));
    }
    const progress = await read(
      "teacherRecords.journalProgress",
      api.teacherRecords.journalProgress(S, room.id),
    );
    for (const row of progress.rows)
      await read("teacher.journal", api.teacher.journal(S, room.id, row.membershipId));
    const page = await read("teacherAuthoring.questions", api.teacherAuthoring.questions(S));
    const question = await read(
      "teacherAuthoring.question",
      api.teacherAuthoring.question(S, page.questions[0]!.latestVersionId),
    );
    const curricula = await read("teacherAuthoring.curricula", api.teacherAuthoring.curricula(S));
    await read(
      "teacherAuthoring.curriculum",
      api.teacherAuthoring.curriculum(S, question.question.curriculumId),
    );
    expect(curricula.length).toBeGreaterThan(0);
    const formats = await read("teacherAuthoring.formats", api.teacherAuthoring.formats(S));
    for (const format of formats)
      await read("teacherFormats.format", api.teacherFormats.format(S, format.id));
    await read("teacherFormats.defaults", api.teacherFormats.defaults(S));
    const imports = await read("teacherLibrary.imports", api.teacherLibrary.imports(S));
    for (const entry of imports) {
      await read("teacherImports.importView", api.teacherImports.importView(S, entry.id));
      if (entry.state === "committed")
        await read(
          "teacherImports.rollbackPreview",
          api.teacherImports.rollbackPreview(S, entry.id),
        );
    }
    await read("teacherLibrary.starterQuestions", api.teacherLibrary.starterQuestions(S, 11));
    const items = await read("gallery.list", media.gallery.list(S));
    for (const item of items) await read("gallery.get", media.gallery.get(S, item.id));
  });

  it("have their catalogue shapes for the administrator", async () => {
    const demo = await demoApi("school_admin");
    const { api, workspace, media } = facades(demo);
    await read("schoolAdmin.members", api.schoolAdmin.members(S));
    await read("schoolAdmin.invitations", api.schoolAdmin.invitations(S));
    await read("schoolAdmin.academicYears", api.schoolAdmin.academicYears(S));
    await read("schoolAdmin.classrooms", api.schoolAdmin.classrooms(S));
    await read("schoolAdmin.students", api.schoolAdmin.students(S));
    await read("schoolAdmin.settings", api.schoolAdmin.settings(S));
    const tests = await read("schoolAdmin.assignments", api.schoolAdmin.assignments(S));
    for (const test of tests.filter((t) => t.state === "published"))
      await read("schoolAdmin.classMarks", api.schoolAdmin.classMarks(S, test.id));
    await read("workspace.consents", workspace.consents(S));
    await read("workspace.dataRequests", workspace.dataRequests(S));
    await read("workspace.curriculumLevels", workspace.curriculumLevels(S));
    await read("workspace.publishedFormats", workspace.publishedFormats(S));
    await read("profile.get", media.profile.get(S));
    await read("gallery.list", media.gallery.list(S));
  });
});
