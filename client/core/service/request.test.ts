import { member } from "./mapping";
import { bindOperation, op } from "./operation";
import type { ServiceConfig } from "./config";
import { fakeService } from "./testService";

const getAttempt = op<(schoolId: string, attemptId: string) => unknown>({
  method: "GET",
  path: "/api/v1/schools/{schoolId}/attempts/{attemptId}",
  args: ["schoolId", "attemptId"],
  value: "body",
});

const listStudents = op<
  (schoolId: string, filter?: { classroomId?: string | null; limit?: number }) => unknown
>({
  method: "GET",
  path: "/api/v1/schools/{schoolId}/students",
  args: ["schoolId", "filter"],
  query: { from: "filter", members: ["classroomId", "limit"] },
  value: member("students"),
});

const submit = op<(schoolId: string, attemptId: string) => unknown>({
  method: "POST",
  path: "/api/v1/schools/{schoolId}/attempts/{attemptId}/submit",
  args: ["schoolId", "attemptId"],
  value: "body",
});

const save = op<(schoolId: string, request: { note: string }) => void>({
  method: "PATCH",
  path: "/api/v1/schools/{schoolId}/notes",
  args: ["schoolId", "request"],
  body: "request",
  headers: { "x-client-version": "own", Authorization: "Bearer preset" },
  value: "none",
});

describe("request building", () => {
  it.each([
    [
      "a path parameter with / and space",
      (c: ServiceConfig) => bindOperation(c, getAttempt)("s/1", "a b"),
      "https://svc.test/api/v1/schools/s%2F1/attempts/a%20b",
    ],
    [
      "a null query member",
      (c: ServiceConfig) => bindOperation(c, listStudents)("s1", { classroomId: null, limit: 20 }),
      "https://svc.test/api/v1/schools/s1/students?limit=20",
    ],
    [
      "an empty query",
      (c: ServiceConfig) => bindOperation(c, listStudents)("s1", {}),
      "https://svc.test/api/v1/schools/s1/students",
    ],
    [
      "no query argument",
      (c: ServiceConfig) => bindOperation(c, listStudents)("s1"),
      "https://svc.test/api/v1/schools/s1/students",
    ],
    [
      "query values needing encoding",
      (c: ServiceConfig) => bindOperation(c, listStudents)("s1", { classroomId: "c&d=e" }),
      "https://svc.test/api/v1/schools/s1/students?classroomId=c%26d%3De",
    ],
  ])("%s", async (_, run, url) => {
    const { config, sent } = fakeService();
    await run(config);
    expect(sent[0]?.url).toBe(url);
  });

  it("sends a POST without body with neither body nor Content-Type", async () => {
    const { config, sent } = fakeService();
    await bindOperation(config, submit)("s1", "a1");
    expect(sent[0]?.method).toBe("POST");
    expect(sent[0]?.body).toBeNull();
    expect(sent[0]?.headers).toEqual({
      "x-client-platform": "macos",
      "x-client-version": "1.0.0",
      authorization: "Bearer jwt",
    });
  });

  it("lets the operation's own headers win and never replaces a preset Authorization", async () => {
    const { config, sent } = fakeService(() => new Response(null, { status: 204 }));
    await bindOperation(config, save)("s1", { note: "hi" });
    expect(sent[0]?.body).toBe('{"note":"hi"}');
    expect(sent[0]?.headers).toEqual({
      "content-type": "application/json",
      "x-client-platform": "macos",
      "x-client-version": "own",
      authorization: "Bearer preset",
    });
  });

  it.each([null, ""])("sends no Authorization when the token is %j", async (token) => {
    const { config, sent } = fakeService(undefined, { tokens: { getToken: async () => token } });
    await bindOperation(config, submit)("s1", "a1");
    expect(sent[0]?.headers).not.toHaveProperty("authorization");
  });

  it.each([
    ["missing", ["s1"]],
    ["null", ["s1", null]],
    ["empty", ["s1", ""]],
    ["a dot segment", ["s1", ".."]],
  ])("fails locally without sending when a path parameter is %s", async (_, args) => {
    const { config, fetch } = fakeService();
    const getToken = vi.fn(async () => "jwt");
    config.tokens = { getToken };
    const result = await (
      bindOperation(config, getAttempt) as (...a: unknown[]) => Promise<unknown>
    )(...args);
    expect(result).toEqual({ ok: false, error: { code: "INTERNAL_ERROR", status: null } });
    expect(fetch).not.toHaveBeenCalled();
    expect(getToken).not.toHaveBeenCalled();
  });
});

describe("time bounds", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("gives up on a slow token source after the bound and sends nothing", async () => {
    const { config, fetch } = fakeService(undefined, {
      tokens: { getToken: () => new Promise<string>(() => {}) },
    });
    const pending = bindOperation(config, submit)("s1", "a1");
    await vi.advanceTimersByTimeAsync(19999);
    expect(fetch).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    await expect(pending).resolves.toEqual({ ok: false, error: { code: null, status: null } });
    expect(fetch).not.toHaveBeenCalled();
  });

  it("fails a request that outlasts the bound and raises its abort signal", async () => {
    const { config, sent } = fakeService(() => new Promise<Response>(() => {}), {
      timeoutMs: 5000,
    });
    const pending = bindOperation(config, submit)("s1", "a1");
    await vi.advanceTimersByTimeAsync(4999);
    expect(sent[0]?.signal?.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await expect(pending).resolves.toEqual({ ok: false, error: { code: null, status: null } });
    expect(sent[0]?.signal?.aborted).toBe(true);
  });

  it("clears its timers once the call settles", async () => {
    const { config } = fakeService();
    await bindOperation(config, submit)("s1", "a1");
    expect(vi.getTimerCount()).toBe(0);
  });
});
