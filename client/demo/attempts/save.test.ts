import { describe, expect, it } from "vitest";
import { DemoAttemptHandler } from "./handler";
import { defaultAttemptSeed } from "./seed";
import { DemoAttemptService } from "./service";

// A class test with one accepted save (revision 1) whose lease another device has since taken
// (epoch 2): a save can then be stale in its epoch, its revision, or both.
function staleWorld() {
  const service = new DemoAttemptService(defaultAttemptSeed(Date.now()), Date.now, () => 0.5);
  const handler = new DemoAttemptHandler(service);
  const started = service.start("sch_demo", "asg_ct1", "mem_stu_1");
  const id = (started.body as { attempt: { id: string } }).attempt.id;
  service.otherDeviceSave(id, [{ itemIndex: 0, answer: { kind: "options", optionIds: ["a"] } }]);
  service.otherDeviceTakeOver(id);
  const save = async (text: string, { school = "sch_demo", token = "demo" } = {}) => {
    const response = await handler.fetch(
      `https://demo.invalid/api/v1/schools/${school}/attempts/${id}/responses`,
      {
        method: "PATCH",
        headers: token === "" ? {} : { Authorization: `Bearer ${token}` },
        body: text,
      },
    );
    const body = (await response.json()) as { error?: { code: string; details?: unknown } };
    return { status: response.status, code: body.error?.code, details: body.error?.details };
  };
  return { service, id, save };
}

const fine = { expectedRevision: 1, writerEpoch: 2, responses: [] };
const single = (answer: unknown) => ({ ...fine, responses: [{ itemIndex: 0, answer }] });

describe("saving answers to a class test", () => {
  it.each([
    ["a body that is not JSON", "{", {}, 400, "JSON_MALFORMED", undefined],
    [
      "no revision",
      { writerEpoch: 2, responses: [] },
      {},
      400,
      "VALIDATION_FAILED",
      "expectedRevision",
    ],
    [
      "no epoch",
      { expectedRevision: 1, responses: [] },
      {},
      400,
      "VALIDATION_FAILED",
      "writerEpoch",
    ],
    [
      "no responses",
      { expectedRevision: 1, writerEpoch: 2 },
      {},
      400,
      "VALIDATION_FAILED",
      "responses",
    ],
    [
      "an item twice",
      {
        ...fine,
        responses: [
          { itemIndex: 1, answer: null },
          { itemIndex: 1, answer: null },
        ],
      },
      {},
      400,
      "VALIDATION_FAILED",
      "responses",
    ],
    [
      "selections not a list",
      { ...fine, selections: {} },
      {},
      400,
      "VALIDATION_FAILED",
      "selections",
    ],
    // The lease is judged first: a device that lost it must learn that, not that it is behind.
    [
      "a stale epoch and revision",
      { ...fine, expectedRevision: 0, writerEpoch: 1 },
      {},
      409,
      "WRITER_SUPERSEDED",
      undefined,
    ],
    ["a stale revision", { ...fine, expectedRevision: 0 }, {}, 409, "REVISION_CONFLICT", undefined],
    [
      "an answer of another kind",
      single({ kind: "boolean", value: true }),
      {},
      422,
      "ANSWER_INVALID",
      "responses",
    ],
    [
      "a text too long",
      { ...fine, responses: [{ itemIndex: 5, answer: { kind: "text", text: "x".repeat(5001) } }] },
      {},
      422,
      "ANSWER_INVALID",
      "responses",
    ],
    [
      "a count mark outside any group",
      { ...fine, selections: [{ itemIndex: 0, counted: true }] },
      {},
      422,
      "COUNTED_SELECTION_INVALID",
      undefined,
    ],
    [
      "more marked than the group counts",
      {
        ...fine,
        selections: [
          { itemIndex: 5, counted: true },
          { itemIndex: 6, counted: true },
        ],
      },
      {},
      422,
      "COUNTED_SELECTION_INVALID",
      undefined,
    ],
    ["another school's path", fine, { school: "sch_other" }, 404, "NOT_FOUND", undefined],
    ["no token", fine, { token: "" }, 401, "UNAUTHENTICATED", undefined],
  ] as const)("refuses %s and changes nothing", async (_case, body, call, status, code, field) => {
    const { service, id, save } = staleWorld();
    const before = service.inspect(id)!.record;
    const text = typeof body === "string" ? body : JSON.stringify(body);
    expect(await save(text, call)).toEqual({
      status,
      code,
      details: field === undefined ? undefined : { fields: [field] },
    });
    const after = service.inspect(id)!;
    expect(after.record).toEqual(before);
    // Logged as answered, with the revision standing still.
    expect(after.log.at(-1)).toMatchObject({
      method: "PATCH",
      status,
      code,
      body: typeof body === "string" ? undefined : body,
      revisionBefore: 1,
      revisionAfter: 1,
    });
  });

  it("takes a save under the current lease and revision, and logs the revision moving on", async () => {
    const { service, id, save } = staleWorld();
    const batch = {
      ...single({ kind: "options", optionIds: ["b"] }),
      selections: [{ itemIndex: 6, counted: true }],
    };
    expect((await save(JSON.stringify(batch))).status).toBe(200);
    const { record, log } = service.inspect(id)!;
    expect(record).toMatchObject({ revision: 2, countMarked: [6] });
    expect(record.answers[0]).toEqual({ kind: "options", optionIds: ["b"] });
    expect(log.at(-1)).toMatchObject({
      status: 200,
      code: null,
      revisionBefore: 1,
      revisionAfter: 2,
    });
  });

  it.each([
    ["expired", (s: DemoAttemptService) => s.advanceClock(2 * 3600000), "DEADLINE_PASSED"],
    [
      "submitted",
      (s: DemoAttemptService, id: string) => s.submit("sch_demo", id, "mem_stu_1"),
      "ATTEMPT_CLOSED",
    ],
  ] as const)(
    "answers a %s attempt's save by its closing before reading the body",
    async (_s, close, code) => {
      const { service, id, save } = staleWorld();
      close(service, id);
      expect(await save(JSON.stringify({}))).toMatchObject({ status: 409, code });
    },
  );
});
