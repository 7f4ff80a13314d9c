import type { AttemptItem, ChoiceGroup, PaperSummary } from "../../core/service/catalogue/records";
import type { DemoQuestion } from "../attempts/seed";
import { itemsOf } from "../attempts/seed";
import type { DemoWorld } from "../world/world";

export interface PaperReview {
  decision: "approved" | "changes_requested";
  paperRevision: number;
  reviewerMembershipId: string;
  reviewedAt: string;
}

export interface PaperIssue {
  code: string;
  sectionId: string | null;
  chapterKey: string | null;
}

// One paper of the school: the fixed list of questions a class test uses, and what the
// assembler found when it built it.
export interface DemoPaper {
  summary: Omit<PaperSummary, "items"> & { items: AttemptItem[] };
  sections: { sectionId: string; questionIds: string[] }[];
  choiceGroups: ChoiceGroup[];
  issues: PaperIssue[];
  reviews: PaperReview[];
  reviewRequired: boolean;
  builtBy: string;
  // The questions as they were when the paper was built, keys included; never sent to students.
  questions: DemoQuestion[];
}

export interface PapersArea {
  papers: DemoPaper[];
}

export function paperOf(area: PapersArea, id: string): DemoPaper | undefined {
  return area.papers.find((p) => p.summary.id === id);
}

// The papers behind the class tests the school already gave: built earlier from the questions
// those tests use, and published.
function seededPapers(world: DemoWorld): DemoPaper[] {
  const seed = world.attempts.seed;
  const byId = new Map(seed.questions.map((q) => [q.questionId, q]));
  return seed.assignments.map((a) => {
    const items = itemsOf(seed, a.sections);
    const created = new Date(Date.parse(a.opensAt) - 3 * 86400000).toISOString();
    return {
      summary: {
        id: `pap_${a.id}`,
        formatVersionId: "fmt_board_11_unit",
        compiledHash: "seed",
        boardLabelled: false,
        readinessSnapshotId: null,
        classLevel: 11,
        title: a.title,
        mode: "auto",
        seed: 1,
        assemblerVersion: "2026.1",
        state: "published",
        items,
        publishedAt: created,
        revision: 2,
        createdAt: created,
      },
      sections: structuredClone(a.sections),
      choiceGroups: structuredClone(a.choiceGroups),
      issues: [],
      reviews: [],
      reviewRequired: false,
      builtBy: "mem_tch_1",
      questions: items.map((item) => byId.get(item.questionId)!),
    };
  });
}

// A XII revision paper on server-side scripting and JavaScript, published and already used.
function seededXiiPaper(world: DemoWorld): DemoPaper {
  const seed = world.attempts.seed;
  const sections = [{ sectionId: "A", questionIds: ["q_mt1", "q_sa1", "q_pg1", "q_sc2"] }];
  const items = itemsOf(seed, sections);
  const created = new Date(world.attempts.serverNow() - 10 * 86400000).toISOString();
  return {
    summary: {
      id: "pap_xii_revision",
      formatVersionId: "fmt_board_12_unit",
      compiledHash: "seed",
      boardLabelled: false,
      readinessSnapshotId: null,
      classLevel: 12,
      title: "XII revision: PHP and JavaScript",
      mode: "auto",
      seed: 7,
      assemblerVersion: "2026.1",
      state: "published",
      items,
      publishedAt: created,
      revision: 2,
      createdAt: created,
    },
    sections,
    choiceGroups: [],
    issues: [],
    reviews: [],
    reviewRequired: false,
    builtBy: "mem_tch_2",
    questions: items.map((item) => seed.questions.find((q) => q.questionId === item.questionId)!),
  };
}

export function papersOf(world: DemoWorld): PapersArea {
  return world.area("papers", (w) => ({ papers: [...seededPapers(w), seededXiiPaper(w)] }));
}
