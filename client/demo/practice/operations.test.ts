import type { Answer } from "../../shared/model/types";
import { DemoAttemptService } from "../attempts/service";
import { DemoPractice, type PracticeMember } from "./operations";
import { fixtureBank, fixtureVersions } from "./testing/fixtureBank";

const SCHOOL = "sch_demo";
const student: PracticeMember = { membershipId: "mem_stu_1", role: "student" };

function setUp(versions = fixtureVersions(), held: string[] = []) {
  let now = Date.parse("2026-07-08T06:00:00.000Z");
  const attempts = new DemoAttemptService(
    {
      schoolId: SCHOOL,
      membershipId: student.membershipId,
      questions: [],
      assignments: [],
      practice: [],
    },
    () => now,
  );
  const bank = fixtureBank(versions);
  const practice = new DemoPractice({
    attempts,
    bank,
    schoolId: SCHOOL,
    classLevelOf: (id) => (id === student.membershipId ? 11 : null),
    examTourCompletedAt: () => null,
    heldFrom: () => new Set(held),
  });
  const tick = (ms: number) => void (now += ms);
  return { attempts, bank, practice, tick };
}

type Body = Record<string, unknown>;
const body = (reply: { body?: unknown }) => reply.body as Body;
const code = (reply: { body?: unknown }) =>
  (body(reply).error as { code: string } | undefined)?.code;

// Starts a practice, gives the answers by item index and submits it; answers the attempt id.
function practise(
  t: ReturnType<typeof setUp>,
  request: Body,
  answers: Record<number, Answer>,
): string {
  const started = t.practice.start(student, request);
  expect(started.status).toBe(201);
  const id = (body(started).attempt as Body).id as string;
  const responses = Object.entries(answers).map(([i, answer]) => ({
    itemIndex: Number(i),
    answer,
  }));
  expect(
    t.attempts.save(SCHOOL, id, student.membershipId, { expectedRevision: 0, responses }).status,
  ).toBe(200);
  expect(t.attempts.submit(SCHOOL, id, student.membershipId).status).toBe(200);
  t.tick(60000);
  return id;
}

const chapter = (key: string) => ({ mode: "chapter", chapterKeys: [key], responseTypes: [] });
const DB = "xi-c2-introduction-to-dbms";
const IT = "xi-c1-basics-of-it";

describe("demo practice", () => {
  it("offers what the bank holds for the student's class and nothing in the empty scenario", () => {
    const t = setUp();
    const options = body(t.practice.options(student, new URLSearchParams()));
    expect(options).toMatchObject({
      classLevel: 11,
      chapters: [IT, DB, "xi-c3-impressive-web-designing"],
      chapterDefault: true,
      fullDefault: true,
      retryMistakesAvailable: false,
      weakChapters: [],
      availability: { chapters: { [IT]: 7, [DB]: 3, "xi-c3-impressive-web-designing": 0 } },
    });
    expect(options.responseTypes).toHaveLength(7);

    t.practice.scenario = "nothing_to_practise";
    expect(body(t.practice.options(student, new URLSearchParams()))).toMatchObject({
      chapterDefault: false,
      fullDefault: false,
      responseTypes: [],
      availability: { chapters: { [IT]: 0, [DB]: 0 } },
    });
  });

  it.each<[string, PracticeMember, Body, number, string]>([
    ["an unknown chapter", student, chapter("xi-c9-robotics"), 422, "CHAPTER_UNKNOWN"],
    [
      "an unknown type",
      student,
      { mode: "question_type", chapterKeys: [], responseTypes: ["essay"] },
      422,
      "TYPE_UNSUPPORTED",
    ],
    [
      "a student without a class",
      { membershipId: "mem_stu_9", role: "student" },
      chapter(DB),
      409,
      "STUDENT_CLASS_REQUIRED",
    ],
    [
      "a teacher",
      { membershipId: "mem_tch_1", role: "teacher" },
      chapter(DB),
      403,
      "PERMISSION_DENIED",
    ],
    ["an unknown mode", student, { mode: "random" }, 400, "VALIDATION_FAILED"],
    [
      "a chapter with nothing in it yet",
      student,
      chapter("xi-c3-impressive-web-designing"),
      409,
      "NOT_READY",
    ],
    [
      "mistakes before any",
      student,
      { mode: "retry_mistakes", chapterKeys: [], responseTypes: [] },
      409,
      "NOT_READY",
    ],
  ])("refuses %s", (_case, member, request, status, expected) => {
    const reply = setUp().practice.start(member, request);
    expect([reply.status, code(reply)]).toEqual([status, expected]);
  });

  it("keeps a held class test's questions out of practice", () => {
    const t = setUp(fixtureVersions(), ["q_8"]);
    const drill = body(t.practice.start(student, chapter(DB))).attempt as Body;
    expect((drill.items as Body[]).map((i) => i.questionId)).toEqual(["q_9", "q_10"]);
    expect(body(t.practice.options(student, new URLSearchParams()))).toMatchObject({
      availability: { chapters: { [DB]: 2 } },
    });
  });

  it("refuses a full paper when the bank cannot fill one", () => {
    const t = setUp(fixtureVersions().filter((v) => v.body.type !== "matching_set"));
    expect(
      code(t.practice.start(student, { mode: "full", chapterKeys: [], responseTypes: [] })),
    ).toBe("PAPER_NOT_PUBLISHED");
  });

  it("marks a chapter practice from what the student answered", () => {
    const t = setUp();
    const id = practise(t, chapter(DB), {
      0: { kind: "options", optionIds: ["a"] }, // right
      1: { kind: "boolean", value: false }, // right
      2: { kind: "text", text: "HAVING" }, // wrong
    });
    const result = body(t.practice.result(student, id));
    const feedback = result.feedback as Body[];
    expect(feedback.map((f) => [f.correct, f.awarded])).toEqual([
      [true, 1],
      [true, 1],
      [false, 0],
    ]);
    expect(feedback[2]).toMatchObject({ explanation: "Why 10.", modelAnswer: "WHERE" });
    expect(result).toMatchObject({ objectiveMarks: 2, objectiveMaxMarks: 3 });
    expect((result.questions as Body[])[0]!.body).not.toHaveProperty("correctOptionId");
    expect([...t.bank.exposed].sort()).toEqual(["q_10", "q_8", "q_9"]);

    const options = body(t.practice.options(student, new URLSearchParams()));
    expect(options.retryMistakesAvailable).toBe(true);
    const retry = body(
      t.practice.start(student, { mode: "retry_mistakes", chapterKeys: [], responseTypes: [] }),
    );
    expect(((retry.attempt as Body).items as Body[]).map((i) => i.questionId)).toEqual(["q_10"]);
  });

  it("times a full paper and leaves drills untimed", () => {
    const t = setUp();
    const full = body(
      t.practice.start(student, { mode: "full", chapterKeys: [], responseTypes: [] }),
    ).attempt as Body;
    expect(full.mode).toBe("full");
    expect(Date.parse(full.expiresAt as string) - Date.parse(full.startedAt as string)).toBe(
      40 * 60000,
    );
    expect(new Set((full.items as Body[]).map((i) => i.sectionId))).toEqual(new Set(["A", "B"]));
    const drill = body(t.practice.start(student, chapter(IT))).attempt as Body;
    expect([drill.mode, drill.expiresAt]).toEqual(["chapter", null]);
  });

  it("takes one self-check per written item, within its marks", () => {
    const t = setUp();
    const id = practise(t, chapter(IT), {
      5: { kind: "text", text: "Services over the Internet." },
    });
    const written = 5;
    const check = (itemIndex: unknown, awardedMarks: unknown) =>
      t.practice.selfAssess(student, id, { itemIndex, awardedMarks });
    expect(code(check(written, 4))).toBe("VALIDATION_FAILED");
    expect(code(check(written, 1.5))).toBe("VALIDATION_FAILED");
    expect(code(check(0, 1))).toBe("VALIDATION_FAILED");
    const saved = check(written, 2);
    expect(saved.status).toBe(200);
    expect((body(saved).feedback as Body[])[written]).toMatchObject({
      selfAssessedMarks: 2,
      correct: null,
    });
    expect(body(saved).selfAssessedMarks).toBe(2);
    expect([check(written, 1).status, code(check(written, 1))]).toEqual([409, "CONFLICT"]);

    const open = body(t.practice.start(student, chapter(DB))).attempt as Body;
    expect(code(t.practice.result(student, open.id as string))).toBe("NOT_READY");
  });

  it("keeps bookmarks with the question's own stem and refuses unknown questions", () => {
    const t = setUp();
    expect(code(t.practice.setBookmark(student, "q_1", { bookmarked: "yes" }))).toBe(
      "VALIDATION_FAILED",
    );
    expect(code(t.practice.setBookmark(student, "q_404", { bookmarked: true }))).toBe("NOT_FOUND");
    t.practice.setBookmark(student, "q_1", { bookmarked: true });
    const list = body(t.practice.setBookmark(student, "q_8", { bookmarked: true }))
      .bookmarks as Body[];
    expect(list.map((b) => [b.questionId, (b.question as Body).stem])).toEqual([
      ["q_8", "DBMS stands for?"],
      ["q_1", "1 byte has how many bits?"],
    ]);
    const after = body(t.practice.setBookmark(student, "q_8", { bookmarked: false }))
      .bookmarks as Body[];
    expect(after.map((b) => b.questionId)).toEqual(["q_1"]);
  });

  it("takes a report once per version, with its text counted in characters", () => {
    const t = setUp();
    practise(t, chapter(DB), {});
    const send = (explanation: string, versionId = "v_8_1", category = "wrong_key") =>
      t.practice.report(student, { versionId, category, explanation });
    expect(code(send("   "))).toBe("VALIDATION_FAILED");
    expect(code(send("😀".repeat(2001)))).toBe("VALIDATION_FAILED");
    expect(code(send("x", "v_8_1", "rude"))).toBe("VALIDATION_FAILED");
    expect(code(send("x", "v_1_1"))).toBe("NOT_FOUND");
    expect(send(`  ${"😀".repeat(2000)}  `).status).toBe(201);
    expect(code(send("Again."))).toBe("QUESTION_REPORT_OPEN");
  });

  it("pages past practice newest first, the boundary attempt coming again", () => {
    const t = setUp();
    const ids: string[] = [];
    for (let i = 0; i < 12; i += 1) ids.push(practise(t, chapter(DB), {}));
    const page = (after: string | null) =>
      body(
        t.practice.history(
          student,
          new URLSearchParams({
            purpose: "practice",
            state: "closed",
            limit: "10",
            ...(after ? { after } : {}),
          }),
        ),
      );
    const first = page(null);
    const firstIds = (first.attempts as Body[]).map((a) => a.id);
    expect(firstIds).toEqual([...ids].reverse().slice(0, 10));
    const second = page(first.nextAfter as string);
    expect((second.attempts as Body[]).map((a) => a.id)).toEqual([ids[2], ids[1], ids[0]]);
    expect(second.nextAfter).toBeNull();
    expect(code(t.practice.history(student, new URLSearchParams({ limit: "0" })))).toBe(
      "VALIDATION_FAILED",
    );
  });

  it("names a chapter to revisit after enough graded work below 60 percent", () => {
    const t = setUp();
    const wrong = {
      0: { kind: "options", optionIds: ["b"] },
      1: { kind: "boolean", value: true },
      2: { kind: "text", text: "WHERE" },
    } as Record<number, Answer>;
    practise(t, chapter(DB), wrong);
    expect(t.practice.summary(student.membershipId, 11).revisit.chapters).toEqual([]);
    practise(t, chapter(DB), wrong);
    const summary = t.practice.summary(student.membershipId, 11);
    expect(summary.revisit.chapters).toEqual([
      { chapterKey: DB, gradedQuestions: 6, sessions: 2, awarded: 2, max: 6, percent: 33.33 },
    ]);
    expect(summary.chapters[0]).toMatchObject({
      chapterKey: DB,
      sessions: 2,
      latest: { percent: 33.33 },
    });
    expect(body(t.practice.options(student, new URLSearchParams())).weakChapters).toEqual([DB]);
  });
});
