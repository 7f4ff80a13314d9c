import type { FormatSection } from "../../core/service/catalogue/records";
import { demoApi, type DemoApi } from "../testing/demoApi";
import { bankOf } from "../bank";
import { papersOf } from "../papers/state";
import { XI_CHAPTERS } from "./presets";
import { formatsOf } from "./state";

const SCHOOL = "sch_demo";

function moveMark(sections: FormatSection[], sectionId: string, from: string, to: string) {
  return sections.map((s) => {
    if (s.id !== sectionId) return s;
    const cells = { ...s.chapterOffered, [to]: (s.chapterOffered[to] ?? 0) + 1 };
    if (cells[from] === 1) delete cells[from];
    else cells[from] = (cells[from] ?? 0) - 1;
    return { ...s, chapterOffered: cells };
  });
}

async function fail(p: Promise<{ ok: boolean; error?: { code: string | null } }>) {
  const r = await p;
  return r.ok ? "ok" : r.error?.code;
}

describe("formats and papers in the demo school", () => {
  let demo: DemoApi;
  beforeEach(async () => {
    demo = await demoApi("teacher");
  });

  it("reads the bank for readiness: the XI board format is ready, the XII one is short of programs", async () => {
    const { api } = demo;
    const xi = await api.teacherFormats.readiness(SCHOOL, "fmt_board_11_unit");
    expect(xi).toMatchObject({ ok: true, value: { state: "READY", shortCells: [] } });
    const xii = await api.teacherFormats.readiness(SCHOOL, "fmt_board_12_unit");
    expect(xii).toMatchObject({
      ok: true,
      value: {
        state: "NOT_READY",
        shortCells: [
          {
            chapterKey: "xii-c3-advanced-javascript",
            responseType: "programming",
            demand: 3,
            supply: 2,
          },
        ],
      },
    });
    const draft = await api.teacherFormats.readiness(SCHOOL, "fmt_school_11_edit");
    expect(draft).toMatchObject({ ok: true, value: { state: "FORMAT_INVALID" } });
  });

  it("takes a board format through copy, edit, compile, approval and publication to a paper a class can sit", async () => {
    const { api } = demo;
    const forked = await api.teacherFormats.fork(SCHOOL, "fmt_board_11_unit");
    expect(forked).toMatchObject({
      ok: true,
      value: {
        version: {
          state: "draft",
          parentVersionId: "fmt_board_11_unit",
          labelKind: "school_custom",
          label: "XI Unit test (25 marks) (school copy)",
          revision: 1,
        },
      },
    });
    const v = forked.ok ? forked.value.version : null!;
    const sections = moveMark(v.definition.sections, "s3", XI_CHAPTERS.law, XI_CHAPTERS.dbms);
    const saved = await api.teacherFormats.updateDraft(SCHOOL, v.id, {
      expectedRevision: 1,
      sections,
    });
    expect(saved).toMatchObject({
      ok: true,
      value: { version: { revision: 2, plan: null, compiledHash: null } },
    });
    expect(saved.ok && saved.value.version.definition.sections[2]!.chapterOffered).toEqual({
      [XI_CHAPTERS.basics]: 1,
      [XI_CHAPTERS.dbms]: 2,
      [XI_CHAPTERS.web]: 1,
    });

    const compiled = await api.teacherFormats.compile(SCHOOL, v.id, 2);
    expect(compiled).toMatchObject({
      ok: true,
      value: {
        version: {
          compiledRevision: 2,
          plan: {
            valid: true,
            offeredMarks: 28,
            countedMarks: 25,
            chapters: { [XI_CHAPTERS.dbms]: { offered: 9, countedMin: 6, countedMax: 9 } },
          },
        },
      },
    });
    const hash = compiled.ok ? compiled.value.version.compiledHash! : "";
    expect(await fail(api.teacherFormats.publish(SCHOOL, v.id, 2, hash))).toBe("REVIEW_REQUIRED");
    expect(await fail(api.teacherFormats.approve(SCHOOL, v.id, "fh_old"))).toBe("COMPILE_STALE");
    expect(await api.teacherFormats.approve(SCHOOL, v.id, hash)).toMatchObject({
      ok: true,
      value: { reviews: [{ compiledHash: hash }] },
    });
    expect(await api.teacherFormats.publish(SCHOOL, v.id, 2, hash)).toMatchObject({
      ok: true,
      value: { version: { state: "published", revision: 3, compiledRevision: 3 } },
    });
    expect(
      await fail(api.teacherFormats.updateDraft(SCHOOL, v.id, { expectedRevision: 3, sections })),
    ).toBe("FORMAT_NOT_DRAFT");

    const built = await api.teacherAuthoring.createPaper(SCHOOL, {
      mode: "auto",
      formatVersionId: v.id,
      title: "  DBMS heavy unit test ",
    });
    expect(built).toMatchObject({
      ok: true,
      value: {
        paper: { state: "draft", classLevel: 11, title: "DBMS heavy unit test" },
        issues: [],
        totalMarks: 25,
        reviewRequired: false,
        choiceGroups: [{ sectionId: "F", counted: 2 }],
      },
    });
    const paper = built.ok ? built.value.paper : null!;
    expect(paper.items).toHaveLength(17);
    expect(new Set(paper.items.map((i) => (i as { questionId: string }).questionId)).size).toBe(17);
    expect(await api.teacherAuthoring.publishPaper(SCHOOL, paper.id, 1)).toMatchObject({
      ok: true,
      value: { paper: { state: "published", revision: 2 } },
    });
    expect(await fail(api.teacherAuthoring.publishPaper(SCHOOL, paper.id, 2))).toBe(
      "PAPER_PUBLISHED",
    );
  });

  it("marks the cells the bank cannot fill, and such a paper cannot be published", async () => {
    const { api } = demo;
    const built = await api.teacherAuthoring.createPaper(SCHOOL, {
      mode: "auto",
      formatVersionId: "fmt_board_12_unit",
      title: "XII unit test",
    });
    expect(built).toMatchObject({
      ok: true,
      value: {
        issues: [
          { code: "slot_missing", sectionId: "s5", chapterKey: "xii-c3-advanced-javascript" },
        ],
      },
    });
    const id = built.ok ? built.value.paper.id : "";
    expect(await fail(api.teacherAuthoring.publishPaper(SCHOOL, id, 1))).toBe("PAPER_INVALID");
  });

  it.each([
    ["single_reviewer", "READY"],
    ["self_allowed", "READY"],
    ["second_reviewer_required", "NOT_READY"],
    ["independent", "NOT_READY"],
  ] as const)(
    "under %s, a teacher's own published program fills the short cell for papers built afterwards",
    async (policy, readiness) => {
      const { api } = demo;
      const world = demo.ws.world;
      world.data.settings.reviewPolicy = policy;
      const js = "xii-c3-advanced-javascript";
      const created = await api.teacherAuthoring.createQuestion(SCHOOL, {
        curriculumId: "cur_it_xii",
        content: {
          chapterKey: js,
          outcomeKeys: bankOf(world)
            .curriculumOf(12)
            .outcomes.filter((o) => o.chapterKey === js)
            .map((o) => o.outcomeKey),
          difficulty: "medium",
          cognitiveLevel: "skill",
          exposureClass: "practice_enabled",
          marks: 3,
          stem: "Write a JavaScript program that prints the squares of 1 to 5.",
          explanation: "A for loop runs i from 1 to 5 and prints i * i each time.",
          rights: { basis: "school_original", note: "" },
          body: {
            type: "programming",
            language: "javascript",
            starterCode: "",
            modelAnswer: "for (let i = 1; i <= 5; i++) console.log(i * i);",
            criteria: [
              { id: "c1", description: "Loops from 1 to 5", marks: 2 },
              { id: "c2", description: "Prints each square", marks: 1 },
            ],
          },
        },
      });
      if (!created.ok) throw new Error(created.error.code ?? "offline");
      const v = created.value.version;
      const sent = await api.teacherAuthoring.submitQuestion(SCHOOL, v.id, v.revision);
      const revision = sent.ok ? sent.value.version.revision : -1;
      await api.teacherAuthoring.publishQuestion(SCHOOL, v.id, revision, v.contentHash);

      const ready = await api.teacherFormats.readiness(SCHOOL, "fmt_board_12_unit");
      expect(ready).toMatchObject({ ok: true, value: { state: readiness } });
      const built = await api.teacherAuthoring.createPaper(SCHOOL, {
        mode: "auto",
        formatVersionId: "fmt_board_12_unit",
        title: "XII unit test",
      });
      if (!built.ok) throw new Error(built.error.code ?? "offline");
      const drawn = built.value.paper.items.some(
        (i) => (i as { versionId: string }).versionId === v.id,
      );
      expect([drawn, built.value.issues.length === 0]).toEqual([
        readiness === "READY",
        readiness === "READY",
      ]);
      expect(built.value.reviewRequired).toBe(readiness === "NOT_READY");
    },
  );

  it("refuses bad matrices, stale work and what the member's capabilities do not allow", async () => {
    const { api, ws } = demo;
    const draft = formatsOf(ws.world).formats.find((f) => f.version.id === "fmt_school_11_edit")!;
    const rows = structuredClone(draft.version.definition.sections);
    const withCell = (value: unknown) =>
      rows.map((s, i) =>
        i === 0 ? { ...s, chapterOffered: { ...s.chapterOffered, x: value } } : s,
      );
    const save = (sections: unknown, expectedRevision = draft.version.revision) =>
      fail(
        api.teacherFormats.updateDraft(SCHOOL, draft.version.id, {
          expectedRevision,
          sections: sections as FormatSection[],
        }),
      );
    expect(await save(withCell(100))).toBe("VALIDATION_FAILED");
    expect(await save(withCell(7.5))).toBe("VALIDATION_FAILED");
    expect(await save(rows.map(({ code: _code, ...rest }) => rest))).toBe("VALIDATION_FAILED");
    expect(await save(rows, 1)).toBe("REVISION_CONFLICT");
    expect(await fail(api.teacherFormats.fork(SCHOOL, "fmt_school_11_edit"))).toBe(
      "FORMAT_NOT_PUBLISHED",
    );
    expect(await fail(api.teacherFormats.setDefault(SCHOOL, "fmt_school_12_prelim", 2))).toBe(
      "FORMAT_NOT_PUBLISHED",
    );
    expect(await fail(api.teacherFormats.setDefault(SCHOOL, "fmt_school_11_dbms", 0))).toBe(
      "REVISION_CONFLICT",
    );
    expect(await api.teacherFormats.setDefault(SCHOOL, "fmt_school_11_dbms", 1)).toMatchObject({
      ok: true,
      value: { classLevel: 11, versionId: "fmt_school_11_dbms", revision: 2 },
    });

    // Under a second-reviewer policy, whoever compiled a version may not approve it.
    ws.world.data.settings.reviewPolicy = "second_reviewer_required";
    const compiled = formatsOf(ws.world).formats.find((f) => f.version.id === "fmt_school_12_seo")!;
    expect(
      await fail(
        api.teacherFormats.approve(SCHOOL, compiled.version.id, compiled.version.compiledHash!),
      ),
    ).toBe("REVIEWER_IS_AUTHOR");
    // …and a paper needs an approval from someone other than its builder.
    const paper = papersOf(ws.world).papers.find((p) => p.summary.id === "pap_11_dbms")!;
    expect(await fail(api.teacherAuthoring.publishPaper(SCHOOL, "pap_11_dbms", 1))).toBe(
      "REVIEW_REQUIRED",
    );
    paper.reviews.push({
      decision: "approved",
      paperRevision: 1,
      reviewerMembershipId: "mem_tch_1",
      reviewedAt: "",
    });
    expect(await fail(api.teacherAuthoring.publishPaper(SCHOOL, "pap_11_dbms", 1))).toBe(
      "REVIEWER_IS_AUTHOR",
    );
    paper.reviews.push({
      decision: "approved",
      paperRevision: 1,
      reviewerMembershipId: "mem_tch_2",
      reviewedAt: "",
    });
    expect(await fail(api.teacherAuthoring.publishPaper(SCHOOL, "pap_11_dbms", 1))).toBe("ok");

    const meera = ws.world.membership("mem_tch_1")!;
    meera.capabilities = ["grades.release"];
    const approved = formatsOf(ws.world).formats.find(
      (f) => f.version.id === "fmt_school_12_prelim",
    )!;
    const v = approved.version;
    expect(await fail(api.teacherFormats.approve(SCHOOL, "fmt_school_12_seo", "x"))).toBe(
      "PERMISSION_DENIED",
    );
    expect(await fail(api.teacherFormats.publish(SCHOOL, v.id, v.revision, v.compiledHash!))).toBe(
      "PERMISSION_DENIED",
    );
    expect(await fail(api.teacherFormats.setDefault(SCHOOL, "fmt_board_11_unit", 2))).toBe(
      "PERMISSION_DENIED",
    );
    expect(await fail(api.teacherFormats.fork(SCHOOL, "fmt_board_11_unit"))).toBe(
      "PERMISSION_DENIED",
    );
    expect(
      await fail(
        api.teacherAuthoring.createPaper(SCHOOL, {
          mode: "auto",
          formatVersionId: v.id,
          title: "x",
        }),
      ),
    ).toBe("PERMISSION_DENIED");

    await demo.as("student");
    expect(await fail(api.teacherAuthoring.formats(SCHOOL))).toBe("PERMISSION_DENIED");
  });
});
