import { createApi, type Api } from "../../core/service";
import type { NewAssignment } from "../../core/service/catalogue/teacher";
import { paperOf, papersOf } from "../papers/state";
import { createDemoWorkspace, DEMO_BASE_URL, type DemoWorkspace, type Persona } from "../index";

const SCHOOL = "sch_demo";
const HOUR = 3600000;

function setUp() {
  const ws = createDemoWorkspace({ inspector: false });
  const api = createApi(
    ws.serviceConfig({
      app: { platform: "linux", version: "1.0.0" },
      onUpdateRequired: () => undefined,
      onUnauthenticated: () => undefined,
    }),
  );
  return { ws, api, as: (persona: Persona) => ws.choosePersona(persona) };
}

function raw(ws: DemoWorkspace, method: string, path: string, body?: unknown) {
  return ws.handler(
    new Request(`${DEMO_BASE_URL}/api/v1/schools/${SCHOOL}${path}`, {
      method,
      headers: { "Content-Type": "application/json", Authorization: "Bearer demo" },
      body: body === undefined ? null : JSON.stringify(body),
    }),
  );
}

async function code(response: Promise<Response>) {
  const r = await response;
  const body = (await r.json()) as { error?: { code: string; details?: { fields: string[] } } };
  return [r.status, body.error?.code ?? null, body.error?.details?.fields ?? null];
}

function newTest(overrides: Partial<NewAssignment> = {}): NewAssignment {
  const now = Date.now();
  return {
    classroomId: "cls_11a",
    paperId: "pap_asg_ct0",
    title: "  Surprise test: SQL  ",
    instructions: "",
    opensAt: new Date(now - 60000).toISOString(),
    closesAt: new Date(now + 2 * HOUR).toISOString(),
    durationMinutes: 30,
    attemptLimit: 1,
    heldSolutions: true,
    boardRehearsal: false,
    ...overrides,
  };
}

// Teacher makes and publishes a test for Aarav alone; answers the new assignment.
async function publishedToAarav(api: Api, overrides: Partial<NewAssignment> = {}) {
  const created = await api.teacher.createAssignment(SCHOOL, newTest(overrides));
  if (!created.ok) throw new Error(JSON.stringify(created.error));
  const listed = await api.teacherRoster.setRecipients(SCHOOL, created.value.id, 1, ["mem_stu_1"]);
  if (!listed.ok) throw new Error(JSON.stringify(listed.error));
  const published = await api.teacher.publishAssignment(SCHOOL, created.value.id, 2);
  if (!published.ok) throw new Error(JSON.stringify(published.error));
  return published.value;
}

describe("class tests in the demo school", () => {
  it("reach the student once published, and the student's attempt shows in the ledger", async () => {
    const { api, as } = setUp();
    await as("teacher");
    const created = await api.teacher.createAssignment(SCHOOL, newTest());
    expect(created).toMatchObject({
      ok: true,
      value: { state: "draft", recipients: [], revision: 1, title: "Surprise test: SQL" },
    });
    const id = created.ok ? created.value.id : "";

    await as("student");
    const before = await api.student.myAssignments(SCHOOL);
    expect(before.ok && before.value.map((a) => a.id)).not.toContain(id);

    await as("teacher");
    await api.teacherRoster.setRecipients(SCHOOL, id, 1, ["mem_stu_1", "mem_stu_2"]);
    expect(await api.teacher.publishAssignment(SCHOOL, id, 2)).toMatchObject({
      ok: true,
      value: { state: "published", revision: 3 },
    });

    await as("student");
    const mine = await api.student.myAssignments(SCHOOL);
    expect(mine.ok && mine.value.find((a) => a.id === id)).toMatchObject({
      window: "open",
      attemptLimit: 1,
      attemptsUsed: 0,
      items: 2,
    });
    const started = await api.student.startAssignment(SCHOOL, id);
    const attemptId = started.ok ? started.value.attempt.id : "";
    expect((await api.attempts.submit(SCHOOL, attemptId)).ok).toBe(true);

    await as("teacher");
    const ledger = await api.teacherResults.attemptLedger(SCHOOL, id);
    expect(ledger).toMatchObject({
      ok: true,
      value: {
        rows: [
          {
            membershipId: "mem_stu_1",
            attemptLimit: 1,
            retakeGrants: 0,
            attempts: [{ attemptId, ordinal: 1, state: "submitted", validity: "valid" }],
          },
          { membershipId: "mem_stu_2", attempts: [] },
        ],
      },
    });
  });

  it("moves only the extended student's close time, and a retake or a void lets them start again", async () => {
    const { api, as } = setUp();
    await as("teacher");
    const test = await publishedToAarav(api);

    const extended = await api.teacherResults.extendRecipient(SCHOOL, test.id, {
      expectedRevision: test.revision,
      membershipId: "mem_stu_1",
      extensionMinutes: 25,
      reason: "approved_accommodation",
    });
    expect(extended).toMatchObject({
      ok: true,
      value: { recipients: [{ membershipId: "mem_stu_1", extensionMinutes: 25 }] },
    });

    await as("student");
    const mine = await api.student.myAssignment(SCHOOL, test.id);
    expect(mine.ok && Date.parse(mine.value.closesAt ?? "") - Date.parse(test.closesAt)).toBe(
      25 * 60000,
    );
    const first = await api.student.startAssignment(SCHOOL, test.id);
    const firstId = first.ok ? first.value.attempt.id : "";

    await as("teacher");
    let ledger = await api.teacherResults.attemptLedger(SCHOOL, test.id);
    const revision = ledger.ok ? ledger.value.revision : -1;
    const retake = (expectedRevision: number) =>
      api.teacherResults.grantRetake(SCHOOL, test.id, {
        expectedRevision,
        membershipId: "mem_stu_1",
        reason: "technical_issue",
      });
    expect(await retake(revision)).toMatchObject({ error: { code: "RETAKE_NOT_ALLOWED" } });
    expect(
      await api.teacherResults.voidAttempt(SCHOOL, test.id, firstId, "technical_issue"),
    ).toMatchObject({ error: { code: "ATTEMPT_NOT_CLOSED" } });

    await as("student");
    await api.attempts.submit(SCHOOL, firstId);
    expect(await api.student.startAssignment(SCHOOL, test.id)).toMatchObject({
      error: { code: "ATTEMPT_LIMIT_REACHED" },
    });

    await as("teacher");
    expect(await retake(revision + 5)).toMatchObject({ error: { code: "REVISION_CONFLICT" } });
    ledger = await retake(revision);
    expect(ledger).toMatchObject({ ok: true, value: { rows: [{ retakeGrants: 1 }] } });

    await as("student");
    const second = await api.student.startAssignment(SCHOOL, test.id);
    const secondId = second.ok ? second.value.attempt.id : "";
    await api.attempts.submit(SCHOOL, secondId);

    await as("teacher");
    expect(
      await api.teacherResults.voidAttempt(SCHOOL, test.id, secondId, "integrity_concern"),
    ).toMatchObject({
      ok: true,
      value: { rows: [{ attempts: [{ validity: "valid" }, { validity: "void" }] }] },
    });
    expect(
      await api.teacherResults.voidAttempt(SCHOOL, test.id, secondId, "integrity_concern"),
    ).toMatchObject({ error: { code: "ATTEMPT_ALREADY_VOID" } });

    await as("student");
    expect((await api.student.startAssignment(SCHOOL, test.id)).ok).toBe(true);
  });

  it("refuses what each member may not do, and bad input with the service's codes", async () => {
    const { ws, api, as } = setUp();
    await as("teacher");
    const draft = await api.teacher.createAssignment(SCHOOL, newTest());
    const draftId = draft.ok ? draft.value.id : "";
    const live = await publishedToAarav(api);
    const now = Date.now();
    const cases: [string, Promise<Response>, unknown[]][] = [
      [
        "a class she does not teach",
        raw(ws, "POST", "/assignments", newTest({ classroomId: "cls_12a" })),
        [403, "PERMISSION_DENIED", null],
      ],
      [
        "the roster of that class",
        raw(ws, "GET", "/students?classroomId=cls_12a"),
        [403, "PERMISSION_DENIED", null],
      ],
      [
        "its ledger",
        raw(ws, "GET", "/assignments/asg_12a_rev/attempt-ledger"),
        [403, "PERMISSION_DENIED", null],
      ],
      [
        "an extension there",
        raw(ws, "POST", "/assignments/asg_12a_rev/extensions", {
          expectedRevision: 3,
          membershipId: "mem_stu_9",
          extensionMinutes: 10,
          reason: "other",
        }),
        [403, "PERMISSION_DENIED", null],
      ],
      [
        "closing before opening",
        raw(
          ws,
          "POST",
          "/assignments",
          newTest({ closesAt: new Date(now - 2 * 60000).toISOString() }),
        ),
        [400, "VALIDATION_FAILED", ["closesAt"]],
      ],
      [
        "duration and attempts out of range",
        raw(ws, "POST", "/assignments", newTest({ durationMinutes: 0, attemptLimit: 6 })),
        [400, "VALIDATION_FAILED", ["durationMinutes", "attemptLimit"]],
      ],
      [
        "publishing without recipients",
        raw(ws, "POST", `/assignments/${draftId}/publish`, { expectedRevision: 1 }),
        [400, "VALIDATION_FAILED", ["recipients"]],
      ],
      [
        "a stale revision",
        raw(ws, "PUT", `/assignments/${draftId}/recipients`, {
          expectedRevision: 7,
          recipients: [{ membershipId: "mem_stu_1" }],
        }),
        [409, "REVISION_CONFLICT", null],
      ],
      [
        "a student of another class",
        raw(ws, "PUT", `/assignments/${draftId}/recipients`, {
          expectedRevision: 1,
          recipients: [{ membershipId: "mem_stu_5" }],
        }),
        [400, "VALIDATION_FAILED", ["recipients"]],
      ],
      [
        "recipients after publishing",
        raw(ws, "PUT", `/assignments/${live.id}/recipients`, {
          expectedRevision: live.revision,
          recipients: [],
        }),
        [409, "ASSIGNMENT_NOT_DRAFT", null],
      ],
      [
        "an extension past four hours",
        raw(ws, "POST", `/assignments/${live.id}/extensions`, {
          expectedRevision: live.revision,
          membershipId: "mem_stu_1",
          extensionMinutes: 241,
          reason: "other",
        }),
        [400, "VALIDATION_FAILED", ["extensionMinutes"]],
      ],
      [
        "the ledger of a draft",
        raw(ws, "GET", `/assignments/${draftId}/attempt-ledger`),
        [404, "NOT_FOUND", null],
      ],
    ];
    for (const [, request, expected] of cases) expect(await code(request)).toEqual(expected);

    // A paper still in draft cannot be given to a class.
    paperOf(papersOf(ws.world), "pap_asg_ct1")!.summary.state = "draft";
    expect(
      await code(raw(ws, "POST", "/assignments", newTest({ paperId: "pap_asg_ct1" }))),
    ).toEqual([409, "PAPER_NOT_PUBLISHED", null]);

    await as("student");
    expect(await code(raw(ws, "GET", "/assignments"))).toEqual([403, "PERMISSION_DENIED", null]);
    expect(await code(raw(ws, "GET", `/me/assignments/${draftId}`))).toEqual([
      404,
      "NOT_FOUND",
      null,
    ]);
  });

  it("gives the administrator every class test of the school and the teacher only her classes'", async () => {
    const { api, as } = setUp();
    await as("teacher");
    const hers = await api.teacher.assignments(SCHOOL);
    await as("school_admin");
    const all = await api.schoolAdmin.assignments(SCHOOL);
    const classes = (r: typeof all) => new Set(r.ok ? r.value.map((a) => a.classroomId) : []);
    expect(classes(hers)).toEqual(new Set(["cls_11a", "cls_11b"]));
    expect(classes(all)).toEqual(new Set(["cls_11a", "cls_11b", "cls_12a"]));
    expect(new Set(all.ok ? all.value.map((a) => a.state) : [])).toEqual(
      new Set(["draft", "published", "cancelled"]),
    );
  });
});
