import { computedFromList, member } from "./mapping";
import { bindOperation, op } from "./operation";
import { fakeService, jsonResponse } from "./testService";

const bodyOp = op<(schoolId: string) => unknown>({
  method: "GET",
  path: "/api/v1/schools/{schoolId}/settings",
  args: ["schoolId"],
  value: "body",
});
const noneOp = op<(schoolId: string) => void>({
  method: "POST",
  path: "/api/v1/schools/{schoolId}/x",
  args: ["schoolId"],
  value: "none",
});
const memberOp = op<(schoolId: string) => unknown>({
  method: "GET",
  path: "/api/v1/schools/{schoolId}/classrooms",
  args: ["schoolId"],
  value: member("classrooms"),
});
const countOp = op<(schoolId: string) => number>({
  method: "GET",
  path: "/api/v1/schools/{schoolId}/formats",
  args: ["schoolId"],
  value: computedFromList("formats", (items) => items.length),
});

const empty = (status: number, headers: Record<string, string> = {}) =>
  new Response(null, { status, headers });
const text = (status: number, body: string, type: string) =>
  new Response(body, { status, headers: { "content-type": type } });

const internal = (status: number | null) => ({
  ok: false,
  error: { code: "INTERNAL_ERROR", status },
});

describe("outcome mapping", () => {
  it.each([
    ["204 to a no-value operation", noneOp, () => empty(204), { ok: true, value: undefined }],
    ["204 without content type to a member pick", memberOp, () => empty(204), internal(502)],
    [
      "204 with a JSON content type to a member pick",
      memberOp,
      () => empty(204, { "content-type": "application/json" }),
      { ok: true, value: undefined },
    ],
    [
      "a member present",
      memberOp,
      () => jsonResponse(200, { classrooms: [{ id: "c1" }] }),
      { ok: true, value: [{ id: "c1" }] },
    ],
    [
      "a +json body",
      bodyOp,
      () => text(200, '{"a":1}', "application/problem+json; charset=utf-8"),
      { ok: true, value: { a: 1 } },
    ],
    [
      "an unparsable JSON success body",
      bodyOp,
      () => text(200, "{oops", "application/json"),
      internal(502),
    ],
    [
      "a text body as text",
      bodyOp,
      () => text(200, "a,b\n1,2", "text/csv"),
      { ok: true, value: "a,b\n1,2" },
    ],
    ["a member pick on a JSON list", memberOp, () => jsonResponse(200, [1, 2]), internal(502)],
    [
      "a computed value over its list",
      countOp,
      () => jsonResponse(200, { formats: [1, 2, 3] }),
      { ok: true, value: 3 },
    ],
    ["a computed value whose list is missing", countOp, () => jsonResponse(200, {}), internal(502)],
    ["an HTML 500", bodyOp, () => text(500, "<html>oops</html>", "text/html"), internal(500)],
    ["a 302 without envelope", bodyOp, () => empty(302), internal(302)],
    [
      "a 400 envelope with mixed fields",
      bodyOp,
      () =>
        jsonResponse(400, {
          error: {
            code: "VALIDATION_FAILED",
            message: "x",
            details: { fields: ["title", 7, "body"] },
          },
        }),
      { ok: false, error: { code: "VALIDATION_FAILED", status: 400, fields: ["title", "body"] } },
    ],
    [
      "an envelope without fields",
      bodyOp,
      () => jsonResponse(409, { error: { code: "REVISION_CONFLICT" } }),
      { ok: false, error: { code: "REVISION_CONFLICT", status: 409 } },
    ],
    [
      "an envelope whose fields hold no strings",
      bodyOp,
      () => jsonResponse(400, { error: { code: "X", details: { fields: [1] } } }),
      { ok: false, error: { code: "X", status: 400 } },
    ],
    [
      "an envelope without a string code",
      bodyOp,
      () => jsonResponse(404, { error: { code: 5 } }),
      internal(404),
    ],
  ] as const)("%s", async (_, entry, respond, expected) => {
    const { config } = fakeService(respond);
    const result = await bindOperation(config, entry)("s1");
    expect(result).toStrictEqual(expected);
  });

  it("turns a transport failure into code and status null", async () => {
    const { config } = fakeService(() => Promise.reject(new TypeError("Failed to fetch")));
    expect(await bindOperation(config, bodyOp)("s1")).toEqual({
      ok: false,
      error: { code: null, status: null },
    });
  });

  it("turns a failing token source into code null and sends nothing", async () => {
    const { config, fetch } = fakeService(undefined, {
      tokens: { getToken: () => Promise.reject(new Error("x")) },
    });
    expect(await bindOperation(config, bodyOp)("s1")).toEqual({
      ok: false,
      error: { code: null, status: null },
    });
    expect(fetch).not.toHaveBeenCalled();
  });

  it.each([
    [401, "UNAUTHENTICATED", 1, 0],
    [426, "CLIENT_VERSION_UNSUPPORTED", 0, 1],
    [403, "PERMISSION_DENIED", 0, 0],
  ])(
    "a %i answer returns the failure; unauthenticated %i, update %i calls",
    async (status, code, unauth, update) => {
      const { config } = fakeService(() => jsonResponse(status, { error: { code } }));
      const result = await bindOperation(config, bodyOp)("s1");
      expect(result).toEqual({ ok: false, error: { code, status } });
      expect(config.onUnauthenticated).toHaveBeenCalledTimes(unauth);
      expect(config.onUpdateRequired).toHaveBeenCalledTimes(update);
    },
  );

  it("still calls back on a 401 whose body is not an envelope, and survives a throwing listener", async () => {
    const { config } = fakeService(() => text(401, "nope", "text/plain"), {
      onUnauthenticated: vi.fn(() => {
        throw new Error("listener");
      }),
    });
    expect(await bindOperation(config, bodyOp)("s1")).toEqual(internal(401));
    expect(config.onUnauthenticated).toHaveBeenCalledTimes(1);
  });

  it("never rejects when the transport throws synchronously", async () => {
    const { config } = fakeService(() => {
      throw new Error("boom");
    });
    await expect(bindOperation(config, bodyOp)("s1")).resolves.toEqual({
      ok: false,
      error: { code: null, status: null },
    });
  });
});
