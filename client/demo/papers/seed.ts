import { itemsOf } from "../attempts/seed";
import { formatOf, formatsOf } from "../formats/state";
import type { DemoWorld } from "../world/world";
import { buildPaper } from "./operations";
import { papersOf, type DemoPaper } from "./state";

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

interface BuiltSeed {
  id: string;
  formatId: string;
  title: string;
  seed: number;
  published: boolean;
  daysAgo: number;
  builtBy: string;
}

// Papers the school built from its formats and the bank before today.
const BUILT: BuiltSeed[] = [
  {
    id: "pap_11_ut1",
    formatId: "fmt_board_11_unit",
    title: "XI Unit test 1",
    seed: 11,
    published: true,
    daysAgo: 12,
    builtBy: "mem_tch_1",
  },
  {
    id: "pap_12_js",
    formatId: "fmt_school_12_js",
    title: "XII Unit test: JavaScript and PHP",
    seed: 12,
    published: true,
    daysAgo: 9,
    builtBy: "mem_tch_1",
  },
  {
    id: "pap_11_dbms",
    formatId: "fmt_school_11_dbms",
    title: "DBMS and web pages: revision test",
    seed: 5,
    published: false,
    daysAgo: 2,
    builtBy: "mem_tch_1",
  },
  {
    id: "pap_12_board",
    formatId: "fmt_board_12_unit",
    title: "XII Unit test (Board pattern)",
    seed: 3,
    published: false,
    daysAgo: 1,
    builtBy: "mem_tch_1",
  },
];

function builtPapers(world: DemoWorld): DemoPaper[] {
  const formats = formatsOf(world);
  const now = world.attempts.serverNow();
  return BUILT.map((b) => {
    const at = now - b.daysAgo * 86400000;
    const paper = buildPaper(world, formatOf(formats, b.formatId)!.version, { ...b, at });
    if (b.published) {
      paper.summary.state = "published";
      paper.summary.publishedAt = new Date(at + 3600000).toISOString();
      paper.summary.revision = 2;
    }
    return paper;
  });
}

/** The papers behind the attempt seed's class tests, and those built from formats before today. */
export function seedPapers(world: DemoWorld): void {
  papersOf(world).papers.push(...seededPapers(world), ...builtPapers(world));
}
