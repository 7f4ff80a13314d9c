import { fail, ok, type Result } from "../../core/result";
import type {
  GradeOutcome,
  GradeRequest,
  GradingQueue,
  GradingRow,
} from "../../core/service/catalogue/teacher";
import { deferred, type Deferred } from "../../core/ui/testing/deferred";
import { QueueEditor } from "./queueEditor";

function row(attemptId: string, generation: number, over: Partial<GradingRow> = {}): GradingRow {
  return {
    membershipId: `m_${attemptId}`,
    displayName: attemptId,
    standing: "enrolled",
    released: false,
    correction: null,
    correctedItems: [],
    status: "pending",
    attemptId,
    generation,
    awarded: 1,
    assessedMax: 1,
    pendingMax: 3,
    items: [
      {
        index: 0,
        chapterKey: "c",
        responseType: "short_answer",
        counted: true,
        status: "pending",
        awarded: null,
        max: 3,
        response: "x",
        criteria: [{ id: "c1", description: "Point", max: 3, awarded: null }],
        feedback: null,
        stem: "Explain.",
        modelAnswer: null,
      },
    ],
    ...over,
  };
}

const queue = (...rows: GradingRow[]): GradingQueue => ({
  assignmentId: "asg",
  releasedAt: null,
  rows,
});

const request = (expectedGeneration: number | null): GradeRequest => ({
  expectedGeneration,
  itemIndex: 0,
  awarded: 2,
  feedback: " Good ",
  criteria: [{ id: "c1", awarded: 2 }],
});

const outcome = (attemptId: string, generation: number): GradeOutcome => ({
  attemptId,
  generation,
  source: "online",
  awarded: 3,
  assessedMax: 4,
  pendingMax: 0,
});

function setUp() {
  const reads: Deferred<Result<GradingQueue>>[] = [];
  const grades: {
    attemptId: string;
    request: GradeRequest;
    answer: Deferred<Result<GradeOutcome>>;
  }[] = [];
  const editor = new QueueEditor({
    read: () => {
      const d = deferred<Result<GradingQueue>>();
      reads.push(d);
      return d.promise;
    },
    grade: (attemptId, req) => {
      const answer = deferred<Result<GradeOutcome>>();
      grades.push({ attemptId, request: req, answer });
      return answer.promise;
    },
  });
  const detach = editor.attach();
  const settle = () => new Promise((r) => setTimeout(r, 0));
  const load = async (q: GradingQueue) => {
    editor.reload();
    reads.at(-1)!.resolve(ok(q));
    await settle();
  };
  return { editor, reads, grades, settle, load, detach };
}

describe("the queue editor", () => {
  it("keeps a newer row when a late read brings an older generation", async () => {
    const { editor, reads, settle, load } = setUp();
    await load(queue(row("att_1", 4), row("att_2", 1)));
    editor.reload();
    reads.at(-1)!.resolve(ok(queue(row("att_1", 3), row("att_2", 2))));
    await settle();
    expect(editor.getState().value!.rows.map((r) => r.generation)).toEqual([4, 2]);
  });

  it("drops a read overtaken by a newer one, and every read once the screen closes", async () => {
    const { editor, reads, settle, detach } = setUp();
    editor.reload();
    editor.reload();
    reads[1]!.resolve(ok(queue(row("att_1", 2))));
    reads[0]!.resolve(ok(queue(row("att_1", 1), row("att_2", 1))));
    await settle();
    expect(editor.getState().value!.rows).toHaveLength(1);
    editor.reload();
    detach();
    reads[2]!.resolve(ok(queue()));
    await settle();
    expect(editor.getState().value!.rows).toHaveLength(1);
    expect(await editor.save("att_1", request(2))).toEqual(fail("SERVICE_UNAVAILABLE", 503));
  });

  it.each([
    [503, "SERVICE_UNAVAILABLE", true],
    [null, null, true],
    [403, "PERMISSION_DENIED", false],
    [404, "NOT_FOUND", false],
  ])("after a read failing with %s keeps the queue: %s", async (status, code, kept) => {
    const { editor, reads, grades, settle, load } = setUp();
    await load(queue(row("att_1", 1)));
    editor.reload();
    reads.at(-1)!.resolve(fail(code, status));
    await settle();
    expect(editor.getState().value !== null).toBe(kept);
    expect(editor.getState().error).toEqual({ code, status });
    // A failed read blocks saving until a read succeeds.
    expect(await editor.save("att_1", request(1))).toEqual(fail("SERVICE_UNAVAILABLE", 503));
    expect(grades).toHaveLength(0);
  });

  it("sends one request for two quick saves and applies the answer in place", async () => {
    const { editor, grades, settle, load } = setUp();
    await load(queue(row("att_1", 1)));
    const first = editor.save("att_1", request(1));
    expect(await editor.save("att_1", request(1))).toEqual(fail("REVISION_CONFLICT", 409));
    expect(grades).toHaveLength(1);
    expect(editor.getState().saving.has("att_1")).toBe(true);
    grades[0]!.answer.resolve(ok(outcome("att_1", 2)));
    expect((await first).ok).toBe(true);
    await settle();
    const shown = editor.getState().value!.rows[0]!;
    expect(shown).toMatchObject({ generation: 2, status: "graded", awarded: 3, pendingMax: 0 });
    expect(shown.items[0]).toMatchObject({
      status: "teacher",
      awarded: 2,
      feedback: "Good",
      criteria: [{ id: "c1", awarded: 2 }],
    });
    expect(editor.getState().saving.size).toBe(0);
  });

  it.each<[string, GradingRow[], string, number | null, string]>([
    ["a released row", [row("att_1", 1, { released: true })], "att_1", 1, "RESULTS_RELEASED"],
    ["an attempt the queue no longer holds", [row("att_2", 1)], "att_1", 1, "REVISION_CONFLICT"],
    ["a generation the queue moved past", [row("att_1", 2)], "att_1", 1, "REVISION_CONFLICT"],
  ])("sends nothing for %s", async (_, rows, attemptId, generation, code) => {
    const { editor, grades, load } = setUp();
    await load(queue(...rows));
    const refused = await editor.save(attemptId, request(generation));
    expect(refused.ok ? null : refused.error.code).toBe(code);
    expect(grades).toHaveLength(0);
  });

  it("refuses a success that names another attempt and changes nothing", async () => {
    const { editor, grades, load } = setUp();
    await load(queue(row("att_1", 1)));
    const saving = editor.save("att_1", request(1));
    grades[0]!.answer.resolve(ok(outcome("att_9", 2)));
    expect(await saving).toEqual(fail("INTERNAL_ERROR", 502));
    expect(editor.getState().value!.rows[0]!.generation).toBe(1);
  });

  it("saves while a refresh is in flight", async () => {
    const { editor, grades, load } = setUp();
    await load(queue(row("att_1", 1)));
    editor.reload();
    expect(editor.getState().reading).toBe(true);
    void editor.save("att_1", request(1));
    expect(grades).toHaveLength(1);
  });

  it("carries a card over its own later saves, never over another teacher's", async () => {
    const { editor, grades, reads, settle, load } = setUp();
    await load(queue(row("att_1", 1)));
    const saving = editor.save("att_1", request(1));
    grades[0]!.answer.resolve(ok(outcome("att_1", 2)));
    await saving;
    expect(editor.expectedFor("att_1", 1)).toBe(2);
    editor.reload();
    reads.at(-1)!.resolve(ok(queue(row("att_1", 3))));
    await settle();
    expect(editor.expectedFor("att_1", 1)).toBe(1);
    expect(editor.expectedFor("att_1", 3)).toBe(3);
  });
});
