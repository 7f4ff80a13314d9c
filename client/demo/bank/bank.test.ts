import { questionTypes } from "../../shared/model/types";
import { createDemoWorld } from "../world/create";
import { MAX_STEM } from "./content/special";
import { bankOf } from "./read";
import { MEERA, ROHAN, SEEDED } from "./seed";
import { bankArea } from "./state";

// Every chapter key the practice chapter labels name.
const chapterKeys = [
  "xi-c1-basics-of-it",
  "xi-c2-introduction-to-dbms",
  "xi-c3-impressive-web-designing",
  "xi-c4-cyber-law",
  "xii-c1-advanced-web-designing",
  "xii-c2-introduction-to-seo",
  "xii-c3-advanced-javascript",
  "xii-c4-emerging-technologies",
  "xii-c5-server-side-scripting-php",
  "xii-c6-e-commerce-and-e-governance",
];

function setUp() {
  const world = createDemoWorld({ now: () => Date.parse("2026-07-20T05:30:00Z") });
  return { world, reader: bankOf(world), bank: bankArea(world).bank };
}

describe("the demo question bank", () => {
  it("has a curriculum chapter, outcomes and published questions of every response type for every chapter key", () => {
    const { reader } = setUp();
    const chapters = [...reader.chapters(11), ...reader.chapters(12)].map((c) => c.key);
    expect(chapters).toEqual(chapterKeys);
    for (const key of chapterKeys) {
      const level = key.startsWith("xii-") ? 12 : 11;
      expect(reader.curriculumOf(level).outcomes.some((o) => o.chapterKey === key)).toBe(true);
      const published = reader.published({ chapterKey: key });
      const types = new Set(published.map((q) => q.type));
      for (const type of questionTypes.filter((t) => t !== "programming"))
        expect([key, type, types.has(type)]).toEqual([key, type, true]);
      // Several of each one-mark type, enough for a paper and a practice set.
      for (const type of ["single_choice", "true_false", "fill_blank"] as const)
        expect(published.filter((q) => q.type === type).length).toBeGreaterThanOrEqual(3);
    }
    expect(reader.published({ type: "programming" }).length).toBeGreaterThanOrEqual(10);
  });

  it("keeps every published question answerable: keys inside the body, rubrics adding up, an explanation", () => {
    const { reader } = setUp();
    const all = reader.published();
    for (const q of all) {
      const b = q.body;
      expect([q.questionId, q.explanation.trim() !== ""]).toEqual([q.questionId, true]);
      expect(q.outcomeKeys.length).toBeGreaterThan(0);
      if (b.type === "single_choice")
        expect(b.options.map((o) => o.id)).toContain(b.correctOptionId);
      if (b.type === "multi_select") {
        expect(b.options).toHaveLength(b.requiredSelections === 3 ? 6 : 5);
        expect(b.correctOptionIds).toHaveLength(b.requiredSelections);
        expect(q.marks).toBe(b.requiredSelections);
      }
      if (b.type === "matching_set") {
        expect(new Set(b.pairs!.map((p) => p.rightId)).size).toBe(4);
        expect(q.marks).toBe(4);
      }
      if (b.type === "fill_blank") expect(b.acceptedAnswers!.length).toBeGreaterThan(0);
      if (b.type === "short_answer" || b.type === "programming") {
        expect(b.modelAnswer!.trim()).not.toBe("");
        expect(b.criteria!.reduce((s, c) => s + c.marks, 0)).toBe(q.marks);
      }
    }
    expect(
      all.some((q) => q.body.type === "programming" && q.body.modelAnswer!.includes("<script>")),
    ).toBe(true);
  });

  it("holds the hostile, Marathi and longest stems", () => {
    const { reader, bank } = setUp();
    const stem = (id: string) => bank.latest(bank.questions.get(id)!).content.stem;
    expect(stem(SEEDED.htmlInStem)).toContain("<img src=x onerror=");
    expect(stem(SEEDED.formulaStem)).toMatch(/^=HYPERLINK\(/);
    expect(stem(SEEDED.marathiStem)).toMatch(/[\u0900-\u097F]/);
    expect(stem(SEEDED.longStem)).toHaveLength(MAX_STEM);
    expect(reader.current(SEEDED.longStem)?.state).toBe("published");
  });

  it("has questions in every state, written by both teachers", () => {
    const { bank, world } = setUp();
    world.data.settings.reviewPolicy = "second_reviewer_required";
    const entry = (id: string) => bank.entry(bank.questions.get(id)!);
    const view = (id: string) => bank.view(entry(id).latestVersionId, MEERA);
    expect(entry(SEEDED.draftOwn).latestState).toBe("draft");
    expect(view(SEEDED.draftChangesRequested).reviews.map((r) => r.decision)).toEqual([
      "changes_requested",
    ]);
    expect(entry(SEEDED.draftChangesRequested).latestState).toBe("draft");
    expect(view(SEEDED.inReviewOther)).toMatchObject({
      version: { state: "in_review" },
      reviews: [],
      viewer: { authored: false, publishNeedsReview: true },
    });
    expect(view(SEEDED.inReviewApproved).viewer.publishNeedsReview).toBe(false);
    expect(view(SEEDED.inReviewOwn).viewer.authored).toBe(true);
    expect(view(SEEDED.inReviewFinding).issues).not.toEqual([]);
    const superseded = bank.questions.get(SEEDED.superseded)!;
    expect(superseded.versionIds.map((id) => bank.versions.get(id)!.state)).toEqual([
      "superseded",
      "published",
    ]);
    expect(entry(SEEDED.publishedWithDraft)).toMatchObject({ latestState: "draft", versions: 2 });
    expect(entry(SEEDED.retired).retired).toBe(true);
    const authors = new Set([...bank.versions.values()].map((v) => v.authorMembershipId));
    expect(authors).toEqual(new Set([MEERA, ROHAN]));
  });

  it("keeps retired questions and drafts out of what other areas draw", () => {
    const { reader } = setUp();
    const ids = new Set(reader.published().map((q) => q.questionId));
    expect(ids.has(SEEDED.retired)).toBe(false);
    expect(ids.has(SEEDED.draftOwn)).toBe(false);
    expect(ids.has(SEEDED.inReviewOther)).toBe(false);
    // A question with a newer draft is still drawn at its published version.
    expect(reader.current(SEEDED.publishedWithDraft)?.versionNo).toBe(1);
    expect(reader.studentQuestion(reader.current(SEEDED.htmlInStem)!).body).not.toHaveProperty(
      "correctOptionId",
    );
  });
});
