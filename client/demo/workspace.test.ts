import { createApi, type Api } from "../core/service";
import { createDemoWorkspace, DEMO_BASE_URL, type DemoWorkspace, type Persona } from "./index";

const app = { platform: "linux", version: "1.0.0" };

function setUp(options: { isOnline?: () => boolean } = {}) {
  const ws = createDemoWorkspace({ inspector: false, ...options });
  const signals = { unauthenticated: 0, updateRequired: 0 };
  const api = createApi(
    ws.serviceConfig({
      app,
      onUpdateRequired: () => (signals.updateRequired += 1),
      onUnauthenticated: () => (signals.unauthenticated += 1),
    }),
  );
  return { ws, api, signals };
}

async function as(ws: DemoWorkspace, persona: Persona): Promise<void> {
  await ws.choosePersona(persona);
}

function raw(
  ws: DemoWorkspace,
  method: string,
  path: string,
  init: { body?: string; token?: string | null } = {},
) {
  const headers: Record<string, string> = { "Content-Type": "application/json" };
  if (init.token !== null) headers.Authorization = `Bearer ${init.token ?? "demo"}`;
  return ws.handler(
    new Request(`${DEMO_BASE_URL}${path}`, { method, headers, body: init.body ?? null }),
  );
}

const announcement = (en: string, days = 7) => ({
  text: { en, mr: null },
  expiresAt: new Date(Date.now() + days * 86400000).toISOString(),
});

describe("demo workspace behind the service layer", () => {
  it("answers the compatibility check without a token and accepts linux", async () => {
    const { api } = setUp();
    expect(await api.session.compatibility("linux", "1.0.0")).toEqual({
      ok: true,
      value: { minimum: "1.0.0", supported: true },
    });
    const refused = await api.session.compatibility("beos", "1.0.0");
    expect(refused).toMatchObject({
      ok: false,
      error: { code: "VALIDATION_FAILED", status: 400, fields: ["platform"] },
    });
  });

  it("reports an old client as unsupported and refuses its calls with 426", async () => {
    const { ws, api, signals } = setUp();
    ws.world.minimumVersion = "1.2.0";
    expect(await api.session.compatibility("linux", "1.0.0")).toMatchObject({
      ok: true,
      value: { supported: false, minimum: "1.2.0" },
    });
    await as(ws, "student");
    expect(await api.session.me()).toMatchObject({
      ok: false,
      error: { code: "CLIENT_VERSION_UNSUPPORTED", status: 426 },
    });
    expect(signals.updateRequired).toBe(1);
  });

  it("refuses every other call without a session with 401", async () => {
    const { api, signals } = setUp();
    expect(await api.session.me()).toMatchObject({
      ok: false,
      error: { code: "UNAUTHENTICATED", status: 401 },
    });
    expect(signals.unauthenticated).toBe(1);
  });

  it.each([
    ["student", "student", [], "usr_stu_1"],
    [
      "teacher",
      "teacher",
      ["content.author", "content.review", "content.publish", "grades.release"],
      "usr_tch_1",
    ],
    [
      "school_admin",
      "school_admin",
      ["school.admin", "members.manage", "students.manage"],
      "usr_adm_1",
    ],
  ] as const)(
    "signs the %s persona into its own account",
    async (persona, role, capabilities, appUserId) => {
      const { ws, api } = setUp();
      await as(ws, persona);
      const me = await api.session.me();
      expect(me).toMatchObject({ ok: true, value: { appUserId, gate: null } });
      if (!me.ok) return;
      expect(me.value.memberships).toEqual([
        {
          membershipId: expect.any(String),
          schoolId: "sch_demo",
          schoolName: "Sahyadri Junior College, Pune",
          role,
          capabilities,
        },
      ]);
    },
  );

  it("keeps one school for every persona: the student sees what the teacher posts", async () => {
    const { ws, api } = setUp();
    await as(ws, "teacher");
    const posted = await api.teacher.postAnnouncement(
      "sch_demo",
      "cls_11a",
      announcement("Bring your journals on Monday."),
    );
    expect(posted).toMatchObject({
      ok: true,
      value: { classroomId: "cls_11a", text: { en: "Bring your journals on Monday.", mr: null } },
    });

    await ws.identity.signOut();
    await as(ws, "student");
    const list = await api.notifications.announcements("sch_demo", "cls_11a");
    expect(list.ok && list.value.map((a) => a.text.en)).toContain("Bring your journals on Monday.");
    const inbox = await api.notifications.list();
    expect(inbox.ok && inbox.value.notifications[0]).toMatchObject({
      kind: "announcement_posted",
      readAt: null,
      params: { classroom: "XI-A", textEn: "Bring your journals on Monday." },
    });
  });

  it.each([
    [
      "student posts an announcement",
      "student",
      (api: Api) => api.teacher.postAnnouncement("sch_demo", "cls_11a", announcement("Hi")),
      403,
      "PERMISSION_DENIED",
    ],
    [
      "teacher posts to a class she does not teach",
      "teacher",
      (api: Api) => api.teacher.postAnnouncement("sch_demo", "cls_12a", announcement("Hi")),
      403,
      "PERMISSION_DENIED",
    ],
    [
      "student lists classrooms",
      "student",
      (api: Api) => api.schoolAdmin.classrooms("sch_demo"),
      403,
      "PERMISSION_DENIED",
    ],
    [
      "teacher changes school settings",
      "teacher",
      (api: Api) =>
        api.schoolAdmin.updateSettings("sch_demo", { printEnabled: false, expectedRevision: 3 }),
      403,
      "PERMISSION_DENIED",
    ],
    [
      "student reads another class's announcements",
      "student",
      (api: Api) => api.notifications.announcements("sch_demo", "cls_12a"),
      403,
      "PERMISSION_DENIED",
    ],
    [
      "anyone reads another school",
      "school_admin",
      (api: Api) => api.schoolAdmin.settings("sch_other"),
      404,
      "NOT_FOUND",
    ],
    [
      "blank English text",
      "teacher",
      (api: Api) => api.teacher.postAnnouncement("sch_demo", "cls_11a", announcement("   ")),
      400,
      "VALIDATION_FAILED",
    ],
    [
      "display period over 30 days",
      "school_admin",
      (api: Api) => api.schoolAdmin.postAnnouncement("sch_demo", "cls_12a", announcement("Hi", 45)),
      400,
      "VALIDATION_FAILED",
    ],
    [
      "stale settings revision",
      "school_admin",
      (api: Api) =>
        api.schoolAdmin.updateSettings("sch_demo", { printEnabled: false, expectedRevision: 1 }),
      409,
      "REVISION_CONFLICT",
    ],
    [
      "unknown notification",
      "student",
      (api: Api) => api.notifications.markRead("ntf_4"),
      404,
      "NOT_FOUND",
    ],
  ] as const)("refuses: %s", async (_name, persona, call, status, code) => {
    const { ws, api } = setUp();
    await as(ws, persona);
    expect(await call(api)).toMatchObject({ ok: false, error: { status, code } });
  });

  it("applies a settings change once and moves its revision", async () => {
    const { ws, api } = setUp();
    await as(ws, "school_admin");
    const changed = await api.schoolAdmin.updateSettings("sch_demo", {
      defaultLocale: "mr",
      expectedRevision: 3,
    });
    expect(changed).toMatchObject({ ok: true, value: { defaultLocale: "mr", revision: 4 } });
    const bad = await api.schoolAdmin.updateSettings("sch_demo", {
      defaultLocale: "fr" as "mr",
      expectedRevision: 4,
    });
    expect(bad).toMatchObject({
      ok: false,
      error: { code: "VALIDATION_FAILED", fields: ["defaultLocale"] },
    });
  });

  it("marks a notification read for its owner only once", async () => {
    const { ws, api } = setUp();
    await as(ws, "student");
    expect(await api.notifications.markRead("ntf_1")).toEqual({ ok: true, value: undefined });
    const after = await api.notifications.list();
    const first = after.ok ? after.value.notifications.find((n) => n.id === "ntf_1") : undefined;
    expect(first?.readAt).toEqual(expect.any(String));
    expect(after.ok && after.value.notifications.every((n) => n.schoolId === "sch_demo")).toBe(
      true,
    );
  });

  it("saves the account's language on the shared account", async () => {
    const { ws, api } = setUp();
    await as(ws, "student");
    expect(await api.session.setLocale("mr")).toEqual({ ok: true, value: undefined });
    await ws.identity.signOut();
    await as(ws, "student");
    expect(await api.session.me()).toMatchObject({ ok: true, value: { preferredLocale: "mr" } });
  });

  it("runs the class tests through the attempt service for the student only", async () => {
    const { ws, api } = setUp();
    await as(ws, "student");
    const tests = await api.student.myAssignments("sch_demo");
    expect(tests).toMatchObject({
      ok: true,
      value: [
        { id: "asg_ct1", window: "open", attemptsUsed: 0, openAttemptId: null },
        { id: "asg_ct2", window: "not_open" },
        { id: "asg_ct0", window: "closed", attemptsUsed: 0 },
        { id: "asg_11a_rehearsal", window: "open", boardRehearsal: true },
        { id: "asg_11a_cancelled", window: "cancelled" },
      ],
    });
    expect(await api.student.startAssignment("sch_demo", "asg_ct2")).toMatchObject({
      ok: false,
      error: { code: "ASSIGNMENT_NOT_OPEN" },
    });
    const started = await api.student.startAssignment("sch_demo", "asg_ct1");
    expect(started).toMatchObject({ ok: true, value: { writerGranted: true } });
    const again = await api.student.myAssignments("sch_demo");
    expect(again.ok && again.value[0]).toMatchObject({
      attemptsUsed: 1,
      openAttemptId: started.ok ? started.value.attempt.id : "",
    });

    await ws.identity.signOut();
    await as(ws, "teacher");
    expect(await api.student.startAssignment("sch_demo", "asg_ct1")).toMatchObject({
      ok: false,
      error: { status: 404 },
    });
    const given = await api.teacher.assignments("sch_demo");
    expect(given.ok && given.value.slice(0, 3)).toMatchObject([
      { id: "asg_ct1", state: "published" },
      { id: "asg_ct2" },
      { id: "asg_ct0" },
    ]);
  });

  it("fails every request as a lost connection while the web view is offline", async () => {
    let online = false;
    const { ws, api } = setUp({ isOnline: () => online });
    await as(ws, "student");
    expect(await api.session.me()).toEqual({ ok: false, error: { code: null, status: null } });
    online = true;
    expect((await api.session.me()).ok).toBe(true);
  });

  it("reads the school's default language as the demo container defines it", async () => {
    const { ws, api } = setUp();
    await as(ws, "teacher");
    const locale = ws.schoolLocale(api);
    expect(await locale.get("sch_demo")).toEqual({ ok: true, value: "en" });
    expect(await locale.get("sch_other")).toMatchObject({
      ok: false,
      error: { code: "NOT_FOUND", status: 404 },
    });
    ws.world.accountOfPersona("teacher").gate = "MFA_ENROLLMENT_REQUIRED";
    expect(await locale.get("sch_demo")).toMatchObject({
      ok: false,
      error: { code: "FORBIDDEN", status: 403 },
    });
  });
});

describe("demo handler on the wire", () => {
  it("refuses an unknown operation with 404 and an error envelope", async () => {
    const ws = createDemoWorkspace({ inspector: false });
    await as(ws, "student");
    for (const [method, path] of [
      ["GET", "/api/v1/schools/sch_demo/no-such-thing"],
      ["DELETE", "/api/v1/me"],
      ["GET", "/not-the-api"],
    ]) {
      const res = await raw(ws, method!, path!);
      expect(res.status).toBe(404);
      expect(res.headers.get("Content-Type")).toMatch(/^application\/json/);
      expect(await res.json()).toMatchObject({ error: { code: "NOT_FOUND" } });
    }
  });

  it("refuses a token other than the demo one", async () => {
    const ws = createDemoWorkspace({ inspector: false });
    await as(ws, "student");
    expect((await raw(ws, "GET", "/api/v1/me", { token: "forged" })).status).toBe(401);
    expect((await raw(ws, "GET", "/api/v1/me", { token: null })).status).toBe(401);
    expect(
      (
        await raw(ws, "GET", "/api/v1/client-compatibility?platform=linux&version=1.0.0", {
          token: null,
        })
      ).status,
    ).toBe(200);
  });

  it("answers a body that is not JSON with JSON_MALFORMED", async () => {
    const ws = createDemoWorkspace({ inspector: false });
    await as(ws, "student");
    const res = await raw(ws, "PUT", "/api/v1/account/locale", { body: "{locale:" });
    expect(res.status).toBe(400);
    expect(await res.json()).toMatchObject({ error: { code: "JSON_MALFORMED" } });
  });

  it("replays a request with the same idempotency key and refuses the key for another request", async () => {
    const ws = createDemoWorkspace({ inspector: false });
    await as(ws, "teacher");
    const path = "/api/v1/schools/sch_demo/classrooms/cls_11a/announcements";
    const body = (en: string) => JSON.stringify({ ...announcement(en), idempotencyKey: "k1" });
    const once = body("Once");
    const first = await (await raw(ws, "POST", path, { body: once })).json();
    const again = await raw(ws, "POST", path, { body: once });
    expect(again.status).toBe(201);
    expect(await again.json()).toEqual(first);
    expect(ws.world.data.announcements.filter((a) => a.text.en === "Once")).toHaveLength(1);
    const reused = await raw(ws, "POST", path, { body: body("Twice") });
    expect(reused.status).toBe(409);
    expect(await reused.json()).toMatchObject({ error: { code: "OPERATION_KEY_REUSED" } });
  });

  it("stores lab events once per event id, also for a closed attempt", async () => {
    const ws = createDemoWorkspace({ inspector: false });
    await as(ws, "student");
    const event = {
      clientEventId: `lab_${"a".repeat(32)}`,
      kind: "window_blurred",
      occurredAt: new Date().toISOString(),
    };
    const path = "/api/v1/schools/sch_demo/attempts/att_p1/lab-events";
    const first = await raw(ws, "POST", path, { body: JSON.stringify({ events: [event] }) });
    expect(await first.json()).toEqual({ accepted: 1, ignored: 0 });
    await raw(ws, "POST", "/api/v1/schools/sch_demo/attempts/att_p1/submit");
    const again = await raw(ws, "POST", path, { body: JSON.stringify({ events: [event] }) });
    expect(await again.json()).toEqual({ accepted: 0, ignored: 1 });
    for (const bad of [{ clientEventId: "x" }, { kind: "focus_lost" }]) {
      const refused = await raw(ws, "POST", path, {
        body: JSON.stringify({ events: [{ ...event, ...bad }] }),
      });
      expect(refused.status).toBe(400);
    }
    const elsewhere = await raw(
      ws,
      "POST",
      "/api/v1/schools/sch_demo/attempts/att_none/lab-events",
      {
        body: JSON.stringify({ events: [event] }),
      },
    );
    expect(elsewhere.status).toBe(404);
    expect(ws.world.labEvents.received()).toMatchObject([
      { attemptId: "att_p1", kind: "window_blurred" },
    ]);
  });

  it("fails a request whose caller gave up as a lost connection", async () => {
    const ws = createDemoWorkspace({ inspector: false, latency: () => 50 });
    await as(ws, "student");
    const controller = new AbortController();
    const pending = ws.handler(
      new Request(`${DEMO_BASE_URL}/api/v1/me`, {
        headers: { Authorization: "Bearer demo" },
        signal: controller.signal,
      }),
    );
    controller.abort();
    await expect(pending).rejects.toThrow("Failed to fetch");
  });
});
