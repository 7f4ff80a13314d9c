import type { RosterStudent } from "../../core/service/catalogue/records";
import { assignmentsOf } from "../../demo/assignments/state";
import { demoApi, type DemoApi } from "../../demo/testing/demoApi";
import {
  chosenRecipients,
  emptyForm,
  firstNeed,
  needOf,
  offeredStudents,
  saveDraft,
  type PendingDraft,
  type SaveDeps,
  type TestForm,
} from "./newTest";

const NOW = Date.parse("2026-03-31T18:00:00.000Z");

const filled = (overrides: Partial<TestForm> = {}): TestForm => ({
  ...emptyForm(),
  title: "Unit test 3",
  paperId: "pap_asg_ct0",
  classroomId: "cls_11a",
  ...overrides,
});

const student = (membershipId: string, status = "active"): RosterStudent => ({
  membershipId,
  displayName: membershipId,
  rollNumber: null,
  status,
  classroomIds: ["cls_11a"],
});

describe("the steps of the new-test form", () => {
  it.each<[string, Partial<TestForm>, string[], string | null]>([
    ["no paper", { paperId: "", title: "" }, ["s1"], "paper"],
    ["a blank title", { title: "   " }, ["s1"], "title"],
    ["no class", { classroomId: "" }, ["s1"], "class"],
    ["nobody chosen", {}, [], "students"],
    ["hours not a whole number", { openFor: "024" }, ["s1"], "future"],
    ["24 hours with a trailing space", { openFor: "24 " }, ["s1"], null],
    [
      "a custom time in the past",
      { opening: { preset: "custom", customText: "2026-03-31T23:29", fixedAt: null } },
      ["s1"],
      "future",
    ],
    [
      "an impossible date",
      { opening: { preset: "custom", customText: "2026-02-30T10:00", fixedAt: null } },
      ["s1"],
      "future",
    ],
    ["one hour for 61 minutes", { openFor: "1", duration: "61" }, ["s1"], "window"],
    ["one hour for 60 minutes", { openFor: "1", duration: "60" }, ["s1"], null],
  ])("%s", (_name, overrides, recipients, need) => {
    expect(firstNeed(filled(overrides), recipients, NOW)).toBe(need);
  });

  it("asks for the paper before the title, and only for the step shown", () => {
    expect(needOf("paper", filled({ paperId: "", title: "" }), [], NOW)).toBe("paper");
    expect(needOf("when", filled({ paperId: "" }), [], NOW)).toBeNull();
  });

  it("offers only active students, and a class of suspended students gives nobody", () => {
    const offered = offeredStudents([student("a"), student("b", "suspended"), student("c")]);
    expect(chosenRecipients(offered, new Set(["c"]))).toEqual(["a"]);
    expect(chosenRecipients(offeredStudents([student("x", "suspended")]), new Set())).toEqual([]);
    expect(chosenRecipients(null, new Set())).toEqual([]);
  });
});

describe("saving a draft class test", () => {
  let demo: DemoApi;
  let deps: SaveDeps;
  let pending: PendingDraft | null;
  const track = (p: PendingDraft | null) => {
    pending = p;
  };
  const save = (form = filled()) =>
    saveDraft(deps, form, ["mem_stu_1", "mem_stu_2"], pending, Date.now(), track);
  const creates = () =>
    demo.requests.filter((r) => r === "POST /api/v1/schools/sch_demo/assignments");

  beforeEach(async () => {
    demo = await demoApi("teacher");
    pending = null;
    deps = {
      schoolId: "sch_demo",
      createAssignment: demo.api.teacher.createAssignment,
      assignment: demo.api.teacher.assignment,
      setRecipients: demo.api.teacherRoster.setRecipients,
    };
  });

  it("creates the draft and stores its students", async () => {
    const saved = await save();
    expect(saved).toMatchObject({ ok: true, value: { state: "draft", revision: 2 } });
    expect(saved.ok && saved.value?.recipients.map((r) => r.membershipId)).toEqual([
      "mem_stu_1",
      "mem_stu_2",
    ]);
    expect(pending).toBeNull();
  });

  it("finishes a half-saved draft on retry with the re-read revision, never creating a second", async () => {
    demo.failNext("PUT", "/recipients", 503, "SERVICE_UNAVAILABLE");
    expect(await save()).toMatchObject({ ok: false, error: { code: "SERVICE_UNAVAILABLE" } });
    expect(pending).toMatchObject({ revision: 1 });
    const id = pending!.assignmentId;

    // Someone else touched the draft meanwhile: the retry must use what it reads now.
    assignmentsOf(demo.ws.world).entries.find((e) => e.record.id === id)!.record.revision = 4;

    const retried = await save();
    expect(retried).toMatchObject({ ok: true, value: { id, revision: 5 } });
    expect(creates()).toHaveLength(1);
    expect(demo.requests.slice(-2)).toEqual([
      `GET /api/v1/schools/sch_demo/assignments/${id}`,
      `PUT /api/v1/schools/sch_demo/assignments/${id}/recipients`,
    ]);
    expect(pending).toBeNull();
  });

  it("drops the pending draft when it is no longer a draft, showing the code, and sends nothing more", async () => {
    demo.failNext("PUT", "/recipients", 503, "SERVICE_UNAVAILABLE");
    await save();
    assignmentsOf(demo.ws.world).entries.find(
      (e) => e.record.id === pending!.assignmentId,
    )!.record.state = "cancelled";
    const sent = demo.requests.length;

    expect(await save()).toMatchObject({ ok: false, error: { code: "ASSIGNMENT_NOT_DRAFT" } });
    expect(pending).toBeNull();
    expect(demo.requests.slice(sent)).toHaveLength(1);
    expect(creates()).toHaveLength(1);
  });

  it("drops the pending draft when it is gone", async () => {
    pending = { assignmentId: "asg_missing", revision: 1, recipientIds: ["mem_stu_1"] };
    expect(await save()).toMatchObject({ ok: false, error: { code: "NOT_FOUND" } });
    expect(pending).toBeNull();
    expect(creates()).toHaveLength(0);
  });

  it("keeps nothing pending when the create itself fails", async () => {
    const stale = filled({
      opening: { preset: "tomorrow9", customText: "", fixedAt: Date.now() - 1 },
    });
    expect(await save(stale)).toMatchObject({ ok: false, error: { code: "VALIDATION_FAILED" } });
    expect(creates()).toHaveLength(0);
    demo.failNext("POST", "/assignments", 400, "VALIDATION_FAILED");
    expect(await save()).toMatchObject({ ok: false });
    expect(pending).toBeNull();
  });
});
