import { createApi } from "../../core/service";
import type { Answer } from "../../shared/model/types";
import { createDemoWorkspace, type Persona } from "../index";
import { rightAnswer, wrongAnswer } from "./answers";
import { practiceOf } from "./state";

const SCHOOL = "sch_demo";
const app = { platform: "linux", version: "1.0.0" };

async function setUp(persona: Persona = "student") {
  const ws = createDemoWorkspace({ inspector: false });
  const api = createApi(
    ws.serviceConfig({ app, onUpdateRequired: () => {}, onUnauthenticated: () => {} }),
  );
  await ws.choosePersona(persona);
  return { ws, api };
}

function ok<T>(result: { ok: true; value: T } | { ok: false; error: unknown }): T {
  if (!result.ok) throw new Error(`refused: ${JSON.stringify(result.error)}`);
  return result.value;
}

describe("practice and results in the demo world", () => {
  it("seeds the sample student's past practice, a practice in progress and a chapter to revisit", async () => {
    const { api } = await setUp();
    const first = ok(
      await api.student.attemptHistory(SCHOOL, { purpose: "practice", state: "closed", limit: 10 }),
    );
    expect(first.attempts).toHaveLength(10);
    expect(first.nextAfter).not.toBeNull();
    const older = ok(
      await api.student.attemptHistory(SCHOOL, {
        purpose: "practice",
        state: "closed",
        limit: 10,
        after: first.nextAfter,
      }),
    );
    const ids = new Set([...first.attempts, ...older.attempts].map((a) => a.id));
    expect(ids.size).toBe(12);
    expect(older.attempts[0]!.id).toBe(first.attempts[9]!.id);

    const open = ok(
      await api.student.attemptHistory(SCHOOL, {
        purpose: "practice",
        state: "in_progress",
        limit: 1,
      }),
    );
    expect(open.attempts).toHaveLength(1);

    const summary = ok(await api.progress.summary(SCHOOL));
    expect(summary.sessions).toBe(12);
    expect(summary.mockTrend).toHaveLength(3);
    expect(summary.revisit.chapters.map((c) => c.chapterKey)).toEqual([
      "xi-c2-introduction-to-dbms",
    ]);
    const options = ok(await api.student.practiceOptions(SCHOOL));
    expect(options).toMatchObject({
      classLevel: 11,
      fullDefault: true,
      retryMistakesAvailable: true,
      weakChapters: ["xi-c2-introduction-to-dbms"],
    });
    expect(ok(await api.bookmarks.list(SCHOOL)).questionIds).toHaveLength(1);
  });

  it("marks a chapter practice from what the student answered, through the service layer", async () => {
    const { ws, api } = await setUp();
    const view = ok(
      await api.student.startPractice(SCHOOL, {
        mode: "chapter",
        chapterKeys: ["xi-c4-cyber-law"],
        responseTypes: [],
      }),
    );
    const { attempt } = view;
    expect(attempt).toMatchObject({ purpose: "practice", mode: "chapter", expiresAt: null });
    const keys = practiceOf(ws.world).keys;
    const answer = (i: number, right: boolean): Answer => {
      const body = keys(attempt.items[i]!)!.body;
      return right ? rightAnswer(body) : wrongAnswer(body);
    };
    ok(
      await api.attempts.save(SCHOOL, attempt.id, {
        expectedRevision: 0,
        responses: [
          { itemIndex: 0, answer: answer(0, true) },
          { itemIndex: 1, answer: answer(1, true) },
          { itemIndex: 2, answer: answer(2, false) },
        ],
      }),
    );
    ok(await api.attempts.submit(SCHOOL, attempt.id));
    const result = ok(await api.attempts.result(SCHOOL, attempt.id));
    expect(result.feedback.slice(0, 4).map((f) => f.correct)).toEqual([true, true, false, false]);
    expect(result.objectiveMarks).toBe(attempt.items[0]!.marks + attempt.items[1]!.marks);
  });

  it("lists released, corrected, awaiting and no-marks class-test results", async () => {
    const { api } = await setUp();
    const { results } = ok(await api.student.results(SCHOOL));
    const row = (id: string) => results.find((r) => r.assignmentId === id);
    expect(row("asg_ut1_it")).toMatchObject({
      released: true,
      awarded: expect.any(Number),
      max: expect.any(Number),
    });
    expect(row("asg_ut3_web")).toMatchObject({ released: false, awarded: null });
    expect(row("asg_ct0")).toMatchObject({ released: true, awarded: null, max: null });
    const corrected = ok(await api.student.result(SCHOOL, "asg_ut2_dbms"));
    expect(corrected.correction).toMatchObject({ reason: expect.stringContaining("Question 3") });
    const marked = ok(await api.student.result(SCHOOL, "asg_ut1_it"));
    expect(marked.items.some((i) => i.feedback !== null && i.criteria.length === 2)).toBe(true);
    expect(marked.awarded).toBe(row("asg_ut1_it")!.awarded);
    const unreleased = await api.student.result(SCHOOL, "asg_ut3_web");
    expect(unreleased).toMatchObject({ ok: false, error: { code: "RESULTS_NOT_RELEASED" } });
  });

  it("keeps practice and results to students", async () => {
    const { api } = await setUp("teacher");
    expect(await api.student.practiceOptions(SCHOOL)).toMatchObject({
      ok: false,
      error: { code: "PERMISSION_DENIED" },
    });
    expect(await api.student.results(SCHOOL)).toMatchObject({
      ok: false,
      error: { code: "PERMISSION_DENIED" },
    });
  });
});
