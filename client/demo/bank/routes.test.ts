import type { Api, QuestionContent } from "../../core/service";
import type { Result } from "../../core/result";
import { bankOf } from "./read";
import { SEEDED } from "./seed";
import { bankArea } from "./state";
import { bankHarness, SCHOOL, type Speaker } from "./testing";

const XI = "cur_it_xi";

const content = (over: Partial<QuestionContent> = {}): QuestionContent => ({
  chapterKey: "xi-c2-introduction-to-dbms",
  outcomeKeys: ["xi-c2-introduction-to-dbms-o4"],
  difficulty: "easy",
  cognitiveLevel: "knowledge",
  exposureClass: "practice_enabled",
  marks: 1,
  stem: "Which clause removes duplicate rows from a query result?",
  explanation: "DISTINCT keeps one copy of each row.",
  rights: { basis: "school_original", note: "" },
  body: {
    type: "single_choice",
    options: [
      { id: "a", text: "UNIQUE" },
      { id: "b", text: "DISTINCT" },
      { id: "c", text: "GROUP" },
      { id: "d", text: "ONLY" },
    ],
    correctOptionId: "b",
  },
  ...over,
});

function latest(h: ReturnType<typeof bankHarness>, questionId: string) {
  const { bank } = bankArea(h.world);
  return bank.latest(bank.questions.get(questionId)!);
}

describe("question bank operations", () => {
  it.each([
    ["a student lists the bank", "aarav", (api) => api.teacherAuthoring.questions(SCHOOL)],
    [
      "a plain teacher creates",
      "rohan",
      (api) =>
        api.teacherAuthoring.createQuestion(SCHOOL, { curriculumId: XI, content: content() }),
    ],
    [
      "an administrator creates",
      "sunita",
      (api) =>
        api.teacherAuthoring.createQuestion(SCHOOL, { curriculumId: XI, content: content() }),
    ],
    [
      "a plain teacher reviews",
      "rohan",
      (api) =>
        api.teacherAuthoring.reviewQuestion(SCHOOL, `${SEEDED.inReviewOwn}_v1`, {
          contentHash: "x",
          decision: "approved",
        }),
    ],
    [
      "a plain teacher publishes",
      "rohan",
      (api) =>
        api.teacherAuthoring.publishQuestion(SCHOOL, `${SEEDED.inReviewApproved}_v1`, 3, "x"),
    ],
    [
      "a student reads a version",
      "aarav",
      (api) => api.teacherAuthoring.question(SCHOOL, "q11_001_v1"),
    ],
  ] as [string, Speaker, (api: Api) => Promise<Result<unknown>>][])(
    "refuses %s with PERMISSION_DENIED",
    async (_, who, call) => {
      const h = bankHarness();
      const result = await call(h.as(who));
      expect(result).toMatchObject({
        ok: false,
        error: { code: "PERMISSION_DENIED", status: 403 },
      });
    },
  );

  it.each([
    ["second_reviewer_required", { ok: false, error: { code: "REVIEW_REQUIRED", status: 409 } }],
    ["independent", { ok: false, error: { code: "REVIEW_REQUIRED", status: 409 } }],
    ["single_reviewer", { ok: true, value: { version: { state: "published" } } }],
    ["self_allowed", { ok: true, value: { version: { state: "published" } } }],
  ])(
    "takes a teacher's question to review, never lets her approve it, and under %s publishes as shown",
    async (policy, outcome) => {
      const h = bankHarness();
      h.world.data.settings.reviewPolicy = policy as typeof h.world.data.settings.reviewPolicy;
      const api = h.as("meera").teacherAuthoring;
      const created = await api.createQuestion(SCHOOL, { curriculumId: XI, content: content() });
      if (!created.ok) throw new Error(created.error.code ?? "offline");
      const view = created.value;
      expect(view).toMatchObject({
        version: { state: "draft", versionNo: 1 },
        viewer: { authored: true },
        question: { classLevel: 11 },
      });
      const sent = await api.submitQuestion(SCHOOL, view.version.id, view.version.revision);
      expect(sent).toMatchObject({ ok: true, value: { version: { state: "in_review" } } });
      const needsReview = outcome.ok === false;
      expect(sent.ok && sent.value.viewer.publishNeedsReview).toBe(needsReview);
      const again = await api.submitQuestion(SCHOOL, view.version.id, view.version.revision);
      expect(again).toMatchObject({ ok: false, error: { code: "CONFLICT" } });
      const own = await api.reviewQuestion(SCHOOL, view.version.id, {
        contentHash: view.version.contentHash,
        decision: "approved",
      });
      expect(own).toMatchObject({ ok: false, error: { code: "REVIEWER_IS_AUTHOR", status: 403 } });
      const rev = sent.ok ? sent.value.version.revision : -1;
      const publish = await api.publishQuestion(
        SCHOOL,
        view.version.id,
        rev,
        view.version.contentHash,
      );
      expect(publish).toMatchObject(outcome);
      const inBank = bankOf(h.world)
        .published({ classLevel: 11 })
        .some((q) => q.versionId === view.version.id);
      expect(inBank).toBe(!needsReview);
    },
  );

  it("lets a reviewer approve another teacher's question and publish it into what practice draws", async () => {
    const h = bankHarness();
    const api = h.as("meera").teacherAuthoring;
    const v = latest(h, SEEDED.inReviewOther);
    const approved = await api.reviewQuestion(SCHOOL, v.id, {
      contentHash: v.contentHash,
      decision: "approved",
      comment: "Good.",
    });
    expect(approved).toMatchObject({
      ok: true,
      value: { reviews: [{ decision: "approved" }], viewer: { publishNeedsReview: false } },
    });
    const stale = await api.publishQuestion(SCHOOL, v.id, v.revision - 1, v.contentHash);
    expect(stale).toMatchObject({ ok: false, error: { code: "REVISION_CONFLICT" } });
    const published = await api.publishQuestion(SCHOOL, v.id, v.revision, v.contentHash);
    expect(published).toMatchObject({ ok: true, value: { version: { state: "published" } } });
    expect(bankOf(h.world).current(SEEDED.inReviewOther)?.versionId).toBe(v.id);
  });

  it("asks for changes only with a reason, and sends the version back to draft", async () => {
    const h = bankHarness();
    const api = h.as("meera").teacherAuthoring;
    const v = latest(h, SEEDED.inReviewOther);
    const bare = { contentHash: v.contentHash, decision: "changes_requested" as const };
    expect(await api.reviewQuestion(SCHOOL, v.id, { ...bare, comment: " ok " })).toMatchObject({
      ok: false,
      error: { code: "VALIDATION_FAILED" },
    });
    const sent = await api.reviewQuestion(SCHOOL, v.id, {
      ...bare,
      comment: "Name both commands.",
    });
    expect(sent).toMatchObject({ ok: true, value: { version: { state: "draft" } } });
  });

  it("refuses to approve or publish while the service has findings, and any step on a retired question", async () => {
    const h = bankHarness();
    const api = h.as("meera").teacherAuthoring;
    const v = latest(h, SEEDED.inReviewFinding);
    const approve = await api.reviewQuestion(SCHOOL, v.id, {
      contentHash: v.contentHash,
      decision: "approved",
    });
    expect(approve).toMatchObject({ ok: false, error: { code: "QUESTION_INVALID" } });
    const retired = latest(h, SEEDED.retired);
    expect(await api.submitQuestion(SCHOOL, retired.id, retired.revision)).toMatchObject({
      ok: false,
      error: { code: "QUESTION_RETIRED" },
    });
  });

  it.each([
    [
      "an unknown chapter",
      content({ chapterKey: "xii-c1-advanced-web-designing" }),
      "CHAPTER_UNKNOWN",
    ],
    ["a blank stem", content({ stem: "   " }), "VALIDATION_FAILED"],
    ["marks of 21", content({ marks: 21 }), "VALIDATION_FAILED"],
    [
      "a matching set worth 3",
      content({
        marks: 3,
        body: {
          type: "matching_set",
          left: ["1", "2", "3", "4"].map((id) => ({ id, text: `L${id}` })),
          right: ["1", "2", "3", "4"].map((id) => ({ id, text: `R${id}` })),
          pairs: ["1", "2", "3", "4"].map((id) => ({
            id: `p${id}`,
            description: `L${id}`,
            marks: 1,
            leftId: id,
            rightId: id,
            chapterKey: "xi-c2-introduction-to-dbms",
            outcomeKeys: [],
          })),
        },
      }),
      "RUBRIC_TOTAL_MISMATCH",
    ],
    [
      "a Board MCQ with four options",
      content({
        marks: 2,
        body: {
          type: "multi_select",
          options: [..."abcd"].map((id) => ({ id, text: id })),
          requiredSelections: 2,
          correctOptionIds: ["a", "b"],
        },
      }),
      "CARDINALITY_INVALID",
    ],
    [
      "criteria not adding up",
      content({
        marks: 3,
        body: {
          type: "short_answer",
          modelAnswer: "A key identifies a row.",
          criteria: [{ id: "c1", description: "Definition", marks: 2 }],
        },
      }),
      "RUBRIC_TOTAL_MISMATCH",
    ],
  ])("refuses a question with %s", async (_, c, code) => {
    const h = bankHarness();
    const result = await h.as("meera").teacherAuthoring.createQuestion(SCHOOL, {
      curriculumId: XI,
      content: c,
    });
    expect(result).toMatchObject({ ok: false, error: { code } });
  });

  it("creates once per Idempotency-Key and refuses the key for another question", async () => {
    const h = bankHarness();
    const api = h.as("meera").teacherAuthoring;
    const before = bankArea(h.world).bank.questions.size;
    const request = { curriculumId: XI, content: content() };
    const first = await api.createQuestion(SCHOOL, request, "key-1");
    const retry = await api.createQuestion(SCHOOL, request, "key-1");
    expect(retry).toEqual(first);
    expect(bankArea(h.world).bank.questions.size).toBe(before + 1);
    const other = await api.createQuestion(
      SCHOOL,
      { curriculumId: XI, content: content({ stem: "Another question?" }) },
      "key-1",
    );
    expect(other).toMatchObject({ ok: false, error: { code: "OPERATION_KEY_REUSED" } });
  });

  it("pages the list with a cursor until it runs out", async () => {
    const h = bankHarness();
    const api = h.as("meera").teacherAuthoring;
    const total = bankArea(h.world).bank.questions.size;
    const first = await api.questions(SCHOOL, { limit: 150 });
    if (!first.ok) throw new Error("list failed");
    expect(first.value.questions).toHaveLength(150);
    const rest = await api.questions(SCHOOL, { limit: 150, after: first.value.nextAfter });
    if (!rest.ok) throw new Error("list failed");
    expect(rest.value.nextAfter).toBeNull();
    const ids = [...first.value.questions, ...rest.value.questions].map((q) => q.questionId);
    expect(new Set(ids).size).toBe(total);
  });
});
