import type { Api, ImportView } from "../../core/service";
import { testWorkbook, type TestCell, type TestSheet } from "../../shared/testing/xlsx";
import { bankHarness, SCHOOL } from "../bank/testing";

const XLSX = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

function unwrap<T>(
  result: { ok: true; value: T } | { ok: false; error: { code: string | null } },
): T {
  if (!result.ok) throw new Error(`refused: ${result.error.code}`);
  return result.value;
}

async function upload(api: Api, sheets: TestSheet[]): Promise<ImportView> {
  const bytes = testWorkbook(sheets);
  const created = unwrap(
    await api.teacherImports.createFileImport(SCHOOL, {
      source: "file",
      curriculumId: "cur_it_xi",
      fileKind: "xlsx",
      contentType: XLSX,
      byteSize: bytes.length,
      defaultRightsBasis: "school_original",
    }),
  );
  unwrap(await api.teacherImports.upload(created.upload, new Blob([bytes.slice()])));
  return unwrap(await api.teacherImports.confirmUpload(SCHOOL, created.view.import.id));
}

async function dryRun(api: Api, view: ImportView, mapping = view.import.mapping) {
  const mapped = unwrap(
    await api.teacherImports.setMapping(SCHOOL, view.import.id, mapping, view.import.revision),
  );
  return unwrap(await api.teacherImports.dryRun(SCHOOL, mapped.import.id, mapped.import.revision));
}

const HEADER = ["Sr No", "Chapter", "Question Type", "Question", "Answer"];
const questions = (prefix: string, count: number): TestCell[][] => [
  HEADER,
  ...Array.from({ length: count }, (_, i) => [
    `${prefix}${i + 1}`,
    "xi-c4-cyber-law",
    "true or false",
    `${prefix} statement ${i + 1} about passwords.`,
    "true",
  ]),
];

const README: TestSheet = {
  name: "Read me",
  rows: [
    ["How to fill this workbook"],
    ["Write one question per row on the Questions sheet."],
    ["Type true or false in the Answer column."],
  ],
};

describe("question workbooks as teachers keep them", () => {
  it("reads only the sheet that holds questions, past a Read me sheet and a hidden Answers sheet", async () => {
    const api = bankHarness().as("meera");
    const view = await upload(api, [
      README,
      { name: "Questions", rows: questions("Q", 3) },
      {
        name: "Answers",
        state: "hidden",
        rows: [
          ["Sr No", "Answer"],
          ["Q1", "true"],
        ],
      },
    ]);
    expect(view.import.sheets).toEqual([
      { sheet: "Questions", headers: HEADER, headerRow: 1, rowCount: 3 },
    ]);
    const dry = await dryRun(api, view);
    expect(dry.rows.map((r) => [r.ref, r.status])).toEqual([
      ["Questions!2", "new"],
      ["Questions!3", "new"],
      ["Questions!4", "new"],
    ]);
  });

  it("keeps a workbook whose sheets name no field for the teacher to match, hidden ones still left out", async () => {
    const api = bankHarness().as("meera");
    const view = await upload(api, [
      { name: "Lookups", state: "hidden", rows: [["Chapter list"], ["xi-c4-cyber-law"]] },
      {
        name: "Sheet1",
        rows: [
          ["Prashna", "Uttar"],
          ["Phishing steals passwords.", "true"],
        ],
      },
    ]);
    expect(view.import.sheets.map((s) => s.sheet)).toEqual(["Sheet1"]);
  });

  it("reads only the sheets the teacher's matching names", async () => {
    const api = bankHarness().as("meera");
    const view = await upload(api, [
      { name: "Unit 4", rows: questions("U", 2) },
      { name: "Old unit 4", rows: questions("O", 3) },
    ]);
    expect(view.import.sheets.map((s) => [s.sheet, s.rowCount])).toEqual([
      ["Unit 4", 2],
      ["Old unit 4", 3],
    ]);
    const both = await dryRun(api, view);
    expect(both.rows).toHaveLength(5);
    const one = await dryRun(api, both, {
      sheets: { "Unit 4": both.import.mapping.sheets["Unit 4"]! },
    });
    expect(one.rows.map((r) => r.ref)).toEqual(["Unit 4!2", "Unit 4!3"]);
    const none = await api.teacherImports.setMapping(
      SCHOOL,
      one.import.id,
      { sheets: {} },
      one.import.revision,
    );
    expect(none).toMatchObject({ ok: false, error: { code: "VALIDATION_FAILED" } });
  });

  it("flags a date cell in a question field as a row issue instead of sending its day as text", async () => {
    const api = bankHarness().as("meera");
    // 1/2 typed into the Answer cell of a fill-in-the-blank: the spreadsheet made it 2 January.
    const view = await upload(api, [
      {
        name: "Questions",
        rows: [
          HEADER,
          [
            "F1",
            "xi-c4-cyber-law",
            "fill in the blank",
            "Half written as a fraction: ____",
            { date: 46024 },
          ],
          [
            "F2",
            "xi-c4-cyber-law",
            "fill in the blank",
            "A fake bank mail is called ____.",
            "phishing",
          ],
        ],
      },
    ]);
    const dry = await dryRun(api, view);
    expect(dry.rows.map((r) => [r.externalId, r.status, r.issues])).toEqual([
      ["F1", "quarantined", [{ code: "WORKBOOK_VALUE_NOT_ALLOWED", field: "answer" }]],
      ["F2", "new", []],
    ]);
  });
});
