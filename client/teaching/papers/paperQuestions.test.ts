import { fail, ok } from "../../core/result";
import type { PaperView } from "../../core/service/catalogue/teacherAuthoring";
import { paperSections, readPaperQuestions } from "./paperQuestions";

const item = (sectionId: string, versionId: string, marks: number) => ({
  sectionId,
  chapterKey: "xi-c1",
  questionId: `q_${versionId}`,
  versionId,
  marks,
  responseType: "short_answer",
});

const view = (items: unknown[], choiceGroups: unknown[] = []) =>
  ({
    paper: { items },
    issues: [],
    totalMarks: 0,
    choiceGroups,
    reviews: [],
    reviewRequired: false,
  }) as unknown as PaperView;

function apiOf(failing: string | null = null) {
  const question = vi.fn(async (_school: string, versionId: string) =>
    versionId === failing
      ? fail("SERVICE_UNAVAILABLE", 503)
      : ok({ version: { content: { stem: `Stem ${versionId}`, body: { type: "short_answer" } } } }),
  );
  return { api: { teacherAuthoring: { question } } as never, question };
}

describe("a paper's questions", () => {
  it("come in the paper's order with the paper's marks, one read per version, entries without a version left out", async () => {
    const { api, question } = apiOf();
    const paper = view([item("A", "v2", 1), "junk", item("A", "v1", 2), item("B", "v2", 1)]);
    const res = await readPaperQuestions(api, "sch", paper);
    expect(
      res.ok && res.value.map((q) => [q.number, q.sectionId, q.content.stem, q.marks]),
    ).toEqual([
      [1, "A", "Stem v2", 1],
      [2, "A", "Stem v1", 2],
      [3, "B", "Stem v2", 1],
    ]);
    expect(question.mock.calls.map((c) => c[1])).toEqual(["v2", "v1"]);
  });

  it("fail as a whole when one version cannot be read", async () => {
    const { api } = apiOf("v1");
    const res = await readPaperQuestions(
      api,
      "sch",
      view([item("A", "v2", 1), item("A", "v1", 2)]),
    );
    expect(res.ok ? null : res.error.code).toBe("SERVICE_UNAVAILABLE");
  });

  it("group by section, each section with its choice", async () => {
    const { api } = apiOf();
    const paper = view(
      [item("A", "v1", 1), item("B", "v2", 4), item("B", "v3", 4)],
      [{ sectionId: "B", poolId: "s2", counted: 1, itemIndexes: [1, 2] }],
    );
    const res = await readPaperQuestions(api, "sch", paper);
    const sections = paperSections(paper, res.ok ? res.value : []);
    expect(sections.map((s) => [s.sectionId, s.questions.length, s.choice])).toEqual([
      ["A", 1, null],
      ["B", 2, { counted: 1, offered: 2 }],
    ]);
  });
});
