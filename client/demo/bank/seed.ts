import type { Id } from "../../core/service/catalogue/records";
import type { SeedQuestion } from "./content/build";
import { formulaStem, htmlInStem, inProgress, longStem, marathiStem } from "./content/special";
import { questionsXI } from "./content/xi";
import { questionsXII } from "./content/xii";
import { valueOf } from "../http";
import type { DemoWorld } from "../world/world";
import { contentHashOf } from "./hash";
import { CURRICULUM_IDS } from "./curricula";
import { bankArea } from "./state";
import type { BankVersion, Curriculum, QuestionContent, VersionOrigin } from "./types";

const DAY = 24 * 3600000;

// Meera Kulkarni (the teacher persona) may author, review and publish; Rohan Deshpande wrote
// much of the XII bank before his rights were narrowed to releasing grades.
export const MEERA = "mem_tch_1";
export const ROHAN = "mem_tch_2";

// Imports of the seed that put questions into the bank (the imports area keeps their records).
export const SEED_FILE_IMPORT = "imp_seed_committed";
export const SEED_STARTER_IMPORT = "imp_seed_starter";
export const SEED_STARTER_COPIED = "stv_11_1_1";

/** The ids of seeded questions other areas and tests refer to. */
export const SEEDED = {
  draftOwn: "q_draft_own",
  draftChangesRequested: "q_changes_requested",
  inReviewOther: "q_review_other",
  inReviewApproved: "q_review_approved",
  inReviewOwn: "q_review_own",
  inReviewFinding: "q_review_finding",
  superseded: "q_superseded",
  publishedWithDraft: "q_published_draft",
  retired: "q_retired",
  htmlInStem: "q_html_stem",
  formulaStem: "q_formula_stem",
  marathiStem: "q_marathi_stem",
  longStem: "q_long_stem",
  starterCopy: "q_starter_copy",
  exposed: "q11_003",
} as const;

export function contentOf(
  q: SeedQuestion,
  curriculum: Curriculum,
  options: { outcomes?: boolean; exposure?: QuestionContent["exposureClass"] } = {},
): QuestionContent {
  const outcomeKeys =
    options.outcomes === false
      ? []
      : curriculum.outcomes.filter((o) => o.chapterKey === q.chapterKey).map((o) => o.outcomeKey);
  const body = structuredClone(q.body);
  if (body.type === "matching_set")
    body.pairs = (body.pairs ?? []).map((p) => ({ ...p, outcomeKeys: [...outcomeKeys] }));
  return {
    chapterKey: q.chapterKey,
    outcomeKeys,
    difficulty: q.difficulty,
    cognitiveLevel: q.cognitiveLevel,
    exposureClass: options.exposure ?? "practice_enabled",
    marks: q.marks,
    stem: q.stem,
    explanation: q.explanation,
    rights: { basis: "school_original", note: "" },
    body,
  };
}

interface Step {
  at: number;
  by: Id;
  action: "submit" | "approve" | "changes" | "publish";
  comment?: string;
}

/**
 * Fills the empty bank with the school's questions. The bank's clock stands at each seeded
 * moment, so times read as if the work had happened over the past weeks.
 */
export function seedBank(world: DemoWorld): void {
  const { bank, starters, pinClock: setClock } = bankArea(world);
  const seedTime = world.now();
  const curriculumOf = (chapterKey: string) =>
    bank.curriculum(chapterKey.startsWith("xii-") ? CURRICULUM_IDS[12] : CURRICULUM_IDS[11])!;

  const add = (
    questionId: Id,
    q: SeedQuestion | QuestionContent,
    author: Id,
    createdAt: number,
    steps: Step[],
    origin: VersionOrigin = { kind: "authored" },
  ): BankVersion => {
    const content =
      "body" in q && "outcomeKeys" in q ? q : contentOf(q, curriculumOf(q.chapterKey));
    setClock(createdAt);
    const existing = bank.questions.get(questionId);
    const version = existing
      ? bank.addVersion(
          existing,
          content,
          author,
          origin,
          `${questionId}_v${existing.versionIds.length + 1}`,
        )
      : valueOf(
          bank.create(curriculumOf(content.chapterKey).version.id, content, author, origin, {
            questionId,
            versionId: `${questionId}_v1`,
          }),
        );
    for (const step of steps) {
      setClock(step.at);
      if (step.action === "submit") valueOf(bank.submit(version.id, version.revision));
      else if (step.action === "approve")
        valueOf(
          bank.review(version.id, step.by, version.contentHash, "approved", step.comment ?? null),
        );
      else if (step.action === "changes")
        valueOf(
          bank.review(version.id, step.by, version.contentHash, "changes_requested", step.comment!),
        );
      else bank.publishNow(bank.questions.get(version.questionId)!, version);
    }
    return version;
  };

  const ago = (days: number, hours = 0) => seedTime - days * DAY - hours * 3600000;
  const published = (author: Id, reviewer: Id, created: number): Step[] => [
    { at: created + DAY, by: author, action: "submit" },
    { at: created + 2 * DAY, by: reviewer, action: "approve" },
    { at: created + 2 * DAY + 3600000, by: reviewer, action: "publish" },
  ];

  // The published bank: XI written by Meera and approved by Rohan, XII the other way round.
  const level = (prefix: string, list: SeedQuestion[], author: Id, reviewer: Id, start: number) =>
    list.forEach((q, i) => {
      const id = `${prefix}_${String(i + 1).padStart(3, "0")}`;
      const created = ago(start) + i * 3600000;
      const content = contentOf(q, curriculumOf(q.chapterKey), {
        exposure: i % 10 === 9 ? "held_assessment" : "practice_enabled",
      });
      add(id, content, author, created, published(author, reviewer, created));
    });
  level("q11", questionsXI, MEERA, ROHAN, 80);
  level("q12", questionsXII, ROHAN, MEERA, 70);
  bank.questions.get(SEEDED.exposed)!.solutionExposed = true;

  const w = inProgress;
  add(SEEDED.htmlInStem, htmlInStem, MEERA, ago(40), published(MEERA, ROHAN, ago(40)));
  add(SEEDED.marathiStem, marathiStem, MEERA, ago(38), published(MEERA, ROHAN, ago(38)));
  add(SEEDED.longStem, longStem, MEERA, ago(36), published(MEERA, ROHAN, ago(36)));

  add(SEEDED.superseded, w.supersededV1, MEERA, ago(60), published(MEERA, ROHAN, ago(60)));
  add(SEEDED.superseded, w.supersededV2, MEERA, ago(20), published(MEERA, ROHAN, ago(20)));
  add(
    SEEDED.publishedWithDraft,
    w.publishedWithDraftV1,
    ROHAN,
    ago(50),
    published(ROHAN, MEERA, ago(50)),
  );
  add(SEEDED.publishedWithDraft, w.publishedWithDraftV2, MEERA, ago(3), []);

  add(SEEDED.retired, w.retired, MEERA, ago(400), published(MEERA, ROHAN, ago(400)));
  setClock(ago(30));
  valueOf(
    bank.retire(
      SEEDED.retired,
      "Section 66A was struck down by the Supreme Court in 2015; it is no longer taught.",
    ),
  );

  add(SEEDED.draftOwn, w.draftOwn, MEERA, ago(1, 4), []);
  add(SEEDED.draftChangesRequested, w.draftChangesRequested, ROHAN, ago(9), [
    { at: ago(9, -2), by: ROHAN, action: "submit" },
    {
      at: ago(7),
      by: MEERA,
      action: "changes",
      comment:
        "The explanation only repeats the answer. Say what push() returns and add unshift() for the start of the array.",
    },
  ]);
  add(SEEDED.inReviewOther, w.inReviewOther, ROHAN, ago(5), [
    { at: ago(4), by: ROHAN, action: "submit" },
  ]);
  add(SEEDED.inReviewApproved, w.inReviewApproved, ROHAN, ago(6), [
    { at: ago(5), by: ROHAN, action: "submit" },
    { at: ago(2), by: MEERA, action: "approve", comment: "Clear and correct." },
  ]);
  add(SEEDED.inReviewOwn, w.inReviewOwn, MEERA, ago(4), [
    { at: ago(3), by: MEERA, action: "submit" },
  ]);
  // Sent for review before its outcome keys went missing in a syllabus update.
  const finding = add(SEEDED.inReviewFinding, w.inReviewFinding, ROHAN, ago(8), [
    { at: ago(8, -1), by: ROHAN, action: "submit" },
  ]);
  finding.content.outcomeKeys = [];
  finding.contentHash = contentHashOf(finding.content);

  // What the seeded imports brought in: a file import and a starter copy, both still drafts.
  const fileOrigin: VersionOrigin = {
    kind: "import",
    importId: SEED_FILE_IMPORT,
    rowId: "row_seed_2",
  };
  add(SEEDED.formulaStem, formulaStem, MEERA, ago(12), [], fileOrigin);
  const starter = starters.find((s) => s.versionId === SEED_STARTER_COPIED)!;
  add(SEEDED.starterCopy, starter.question, MEERA, ago(15), [], {
    kind: "starter",
    importId: SEED_STARTER_IMPORT,
    starterVersionId: starter.versionId,
  });
  setClock(null);
}
