import type { Result } from "../../result";
import { placeholdersOf } from "../request";
import { fakeService, jsonResponse, type SentRequest } from "../testService";
import { createApi, createMedia, createWorkspace, fullCatalogue } from "./index";
import type { SaveResponsesRequest } from "./attempts";
import type { SaveResponsesAck } from "./records";
import type { Picked } from "../operation";

const entries = Object.entries(fullCatalogue).flatMap(([group, ops]) =>
  Object.entries(ops).map(([name, entry]) => ({ id: `${group}.${name}`, entry })),
);

function pickedNames(picked: Picked | undefined): string[] {
  if (!picked) return [];
  return Array.isArray(picked)
    ? [...(picked as readonly string[])]
    : [(picked as { from: string }).from];
}

describe("catalogue declarations", () => {
  it.each(entries)(
    "$id lies under /api/v1/ and fills its path from declared arguments",
    ({ entry }) => {
      const args = entry.args as readonly string[];
      expect(entry.path.startsWith("/api/v1/")).toBe(true);
      expect(new Set(args).size).toBe(args.length);
      for (const name of placeholdersOf(entry.path)) expect(args).toContain(name);
      const body = entry.body;
      const bodyNames =
        typeof body === "string" ? [body] : typeof body === "function" ? null : pickedNames(body);
      for (const name of [...pickedNames(entry.query), ...(bodyNames ?? [])])
        expect(args).toContain(name);
      // Every argument must reach the request; a shaping body function is trusted with the rest.
      if (bodyNames) {
        const used = new Set([
          ...placeholdersOf(entry.path),
          ...pickedNames(entry.query),
          ...bodyNames,
          ...Object.values(entry.headerArgs ?? {}),
        ]);
        for (const name of args) expect(used).toContain(name);
      }
    },
  );

  it("places no body on GET and DELETE operations", () => {
    const offenders = entries.filter(
      ({ entry }) => (entry.method === "GET" || entry.method === "DELETE") && entry.body,
    );
    expect(offenders.map(({ id }) => id)).toEqual([]);
  });
});

type Facades = {
  api: ReturnType<typeof createApi>;
  workspace: ReturnType<typeof createWorkspace>;
  media: ReturnType<typeof createMedia>;
};

// Runs one facade call against a fake service answering `answer`, returning what was sent.
async function call(
  answer: () => Response,
  run: (facades: Facades) => Promise<Result<unknown>>,
): Promise<{ result: Result<unknown>; sent: SentRequest[] }> {
  const { config, sent } = fakeService(answer);
  const facades = {
    api: createApi(config),
    workspace: createWorkspace(config),
    media: createMedia(config, { put: vi.fn() }),
  };
  return { result: await run(facades), sent };
}

const ok204 = () => new Response(null, { status: 204 });

describe("catalogue operations end to end", () => {
  it("sends a record body and answers the response body (attempts.save)", async () => {
    const request: SaveResponsesRequest = {
      expectedRevision: 4,
      writerEpoch: 2,
      responses: [{ itemIndex: 0, answer: { kind: "options", optionIds: ["a"] } }],
    };
    const { result, sent } = await call(
      () => jsonResponse(200, { revision: 5, acceptedAt: "2026-01-01T00:00:00Z" }),
      ({ api }) => api.attempts.save("s1", "a1", request),
    );
    expect(sent[0]).toMatchObject({
      method: "PATCH",
      url: "https://svc.test/api/v1/schools/s1/attempts/a1/responses",
      body: JSON.stringify(request),
    });
    expect(result).toEqual({
      ok: true,
      value: { revision: 5, acceptedAt: "2026-01-01T00:00:00Z" },
    });
  });

  it("answers no value and sends the revision as query text (gallery.remove)", async () => {
    const { result, sent } = await call(ok204, ({ media }) => media.gallery.remove("s1", "i1", 7));
    expect(sent[0]).toMatchObject({
      method: "DELETE",
      url: "https://svc.test/api/v1/schools/s1/gallery/items/i1?expectedRevision=7",
      body: null,
    });
    expect(result).toEqual({ ok: true, value: undefined });
  });

  it.each([
    [
      "a member present",
      () => jsonResponse(200, { classrooms: [{ id: "c1" }] }),
      { ok: true, value: [{ id: "c1" }] },
    ],
    [
      "a 204 without content type",
      ok204,
      { ok: false, error: { code: "INTERNAL_ERROR", status: 502 } },
    ],
  ])("picks one member (teacher.classrooms): %s", async (_, answer, expected) => {
    const { result } = await call(answer, ({ api }) => api.teacher.classrooms("s1"));
    expect(result).toEqual(expected);
  });

  it("returns the whole bookmark list after setting one", async () => {
    const { result, sent } = await call(
      () =>
        jsonResponse(200, {
          bookmarks: [
            { questionId: "q2", createdAt: "t2" },
            { questionId: "q1", createdAt: "t1", question: { stem: "S" } },
          ],
        }),
      ({ api }) => api.bookmarks.set("s1", "q1", true),
    );
    expect(sent[0]).toMatchObject({ method: "PUT", body: '{"bookmarked":true}' });
    expect(result).toEqual({
      ok: true,
      value: {
        questionIds: ["q2", "q1"],
        items: [
          { questionId: "q2", createdAt: "t2", question: null },
          { questionId: "q1", createdAt: "t1", question: { stem: "S" } },
        ],
      },
    });
  });

  it.each([
    ["bookmarks.list", (f: Facades) => f.api.bookmarks.list("s1")],
    ["workspace.curriculumLevels", (f: Facades) => f.workspace.curriculumLevels("s1")],
    ["workspace.publishedFormats", (f: Facades) => f.workspace.publishedFormats("s1")],
  ])("fails %s with INTERNAL_ERROR 502 when the list it walks is missing", async (_, run) => {
    const { result } = await call(() => jsonResponse(200, { other: [] }), run);
    expect(result).toEqual({ ok: false, error: { code: "INTERNAL_ERROR", status: 502 } });
  });

  it("computes the workspace readiness counts", async () => {
    const curricula = await call(
      () =>
        jsonResponse(200, {
          curricula: [{ version: { classLevel: 11 } }, { version: { classLevel: "12" } }],
        }),
      ({ workspace }) => workspace.curriculumLevels("s1"),
    );
    expect(curricula.result).toEqual({ ok: true, value: [11, 12] });
    const formats = await call(
      () =>
        jsonResponse(200, {
          formats: [{ state: "published" }, { state: "draft" }, { state: "published" }],
        }),
      ({ workspace }) => workspace.publishedFormats("s1"),
    );
    expect(formats.result).toEqual({ ok: true, value: 2 });
  });

  it("defaults a missing nextAfter to null (student.attemptHistory)", async () => {
    const { result, sent } = await call(
      () => jsonResponse(200, { attempts: [], serverTime: "t" }),
      ({ api }) =>
        api.student.attemptHistory("s1", { purpose: "practice", state: null, limit: 20 }),
    );
    expect(sent[0]?.url).toBe(
      "https://svc.test/api/v1/schools/s1/me/attempts?purpose=practice&limit=20",
    );
    expect(result).toEqual({ ok: true, value: { attempts: [], serverTime: "t", nextAfter: null } });
  });

  it.each([
    [
      "practiceOptions without a class level",
      (f: Facades) => f.api.student.practiceOptions("s1"),
      "/practice-options",
    ],
    [
      "practiceOptions with class level 11",
      (f: Facades) => f.api.student.practiceOptions("s1", 11),
      "/practice-options?classLevel=11",
    ],
    [
      "starterQuestions without a class level",
      (f: Facades) => f.api.teacherLibrary.starterQuestions("s1"),
      "/starter-questions",
    ],
    [
      "questions without a page",
      (f: Facades) => f.api.teacherAuthoring.questions("s1"),
      "/questions",
    ],
    [
      "questions with an empty after",
      (f: Facades) => f.api.teacherAuthoring.questions("s1", { limit: 50, after: "" }),
      "/questions?limit=50",
    ],
    [
      "reteachSet for the whole class",
      (f: Facades) => f.api.teacherResults.reteachSet("s1", "c1"),
      "/reports/reteach-set?classroomId=c1",
    ],
    [
      "gallery.list with an empty filter",
      (f: Facades) => f.media.gallery.list("s1", {}),
      "/gallery/items",
    ],
    [
      "releaseResults in graded mode",
      (f: Facades) => f.api.teacherResults.releaseResults("s1", "as1", "graded"),
      "/assignments/as1/release?mode=graded",
    ],
  ])("%s", async (_, run, suffix) => {
    const { sent } = await call(() => jsonResponse(200, {}), run);
    expect(sent[0]?.url).toBe(`https://svc.test/api/v1/schools/s1${suffix}`);
  });

  it("sends recipients as one record per membership id, in order", async () => {
    const { sent } = await call(
      () => jsonResponse(200, {}),
      ({ api }) => api.teacherRoster.setRecipients("s1", "as1", 3, ["m3", "m1", "m2"]),
    );
    expect(JSON.parse(sent[0]?.body ?? "null")).toEqual({
      expectedRevision: 3,
      recipients: [{ membershipId: "m3" }, { membershipId: "m1" }, { membershipId: "m2" }],
    });
  });

  it("sends only the grant members of an upload request", async () => {
    const request = { contentType: "image/png", contentLength: 10, name: "logo.png" };
    const { sent } = await call(
      () => jsonResponse(200, {}),
      ({ media }) => media.profile.grantLogoUpload("s1", request),
    );
    expect(sent[0]?.body).toBe('{"contentType":"image/png","contentLength":10}');
  });

  it.each([
    ["a key", "k-1f3a", "k-1f3a"],
    ["no key", undefined, undefined],
    ["an empty key", "", undefined],
  ])("sends a create's Idempotency-Key header from its argument: %s", async (_, key, sentKey) => {
    const request = { curriculumId: "c1", starterVersionIds: ["v1"] };
    const { sent } = await call(
      () => jsonResponse(200, {}),
      ({ api }) => api.teacherLibrary.copyStarter("s1", request, key),
    );
    expect(sent[0]?.headers["idempotency-key"]).toBe(sentKey);
    expect(sent[0]?.body).toBe(JSON.stringify(request));
  });

  it("uploads import bytes through the configured transport without token or client headers", async () => {
    const { result, sent } = await call(
      () => new Response(null, { status: 200 }),
      ({ api }) =>
        api.teacherImports.upload(
          {
            url: "https://svc.test/uploads/1",
            method: "PUT",
            headers: { "content-type": "text/csv" },
            expiresInSeconds: 60,
          },
          new Blob(["a,b"]),
        ),
    );
    expect(result).toEqual({ ok: true, value: undefined });
    expect(sent[0]).toMatchObject({
      url: "https://svc.test/uploads/1",
      method: "PUT",
      headers: { "content-type": "text/csv" },
    });
  });

  it("types every operation as a positional function answering a Result", () => {
    const { config } = fakeService();
    const api = createApi(config);
    expectTypeOf(api.attempts.save).parameters.toEqualTypeOf<
      [string, string, SaveResponsesRequest]
    >();
    expectTypeOf(api.attempts.save).returns.toEqualTypeOf<Promise<Result<SaveResponsesAck>>>();
    expectTypeOf(api.session.signOut).returns.toEqualTypeOf<Promise<Result<void>>>();
    expectTypeOf(createWorkspace(config).publishedFormats).returns.toEqualTypeOf<
      Promise<Result<number>>
    >();
  });
});
