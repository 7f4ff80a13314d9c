import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Api, ImportView } from "../../core/service";
import { bankArea } from "../bank/state";
import { bankHarness, SCHOOL } from "../bank/testing";

const XI = "cur_it_xi";
const CSV = "text/csv";
const XLSX = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

const header =
  "Sr No,Chapter,Question Type,Marks,Question,Option A,Option B,Option C,Option D,Answer,Explanation,Rights";
const sheet = (...rows: string[]) => [header, ...rows].join("\r\n");
const BOM = [0xef, 0xbb, 0xbf];

function unwrap<T>(
  result: { ok: true; value: T } | { ok: false; error: { code: string | null } },
): T {
  if (!result.ok) throw new Error(`refused: ${result.error.code}`);
  return result.value;
}

async function upload(
  api: Api,
  bytes: Uint8Array,
  kind: "csv" | "xlsx" | "json" = "csv",
  rights: "school_original" | null = "school_original",
  byteSize = bytes.length,
): Promise<ImportView> {
  const type = kind === "csv" ? CSV : kind === "xlsx" ? XLSX : "application/json";
  const created = unwrap(
    await api.teacherImports.createFileImport(SCHOOL, {
      source: "file",
      curriculumId: XI,
      fileKind: kind,
      contentType: type,
      byteSize,
      defaultRightsBasis: rights,
    }),
  );
  expect(created.view.import.state).toBe("awaiting_upload");
  unwrap(await api.teacherImports.upload(created.upload, new Blob([bytes.slice()])));
  return unwrap(await api.teacherImports.confirmUpload(SCHOOL, created.view.import.id));
}

const text = (s: string) => new TextEncoder().encode(s);

// A workbook written by a spreadsheet library that is not the one the demo reads with.
function workbook(script: string): Uint8Array | null {
  const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const dir = mkdtempSync(join(tmpdir(), "vx-xlsx-"));
  const out = join(dir, "book.xlsx");
  try {
    execFileSync(python, [
      "-c",
      `from openpyxl import Workbook\nwb = Workbook()\n${script}\nwb.save(${JSON.stringify(out)})`,
    ]);
  } catch {
    return null;
  }
  return new Uint8Array(readFileSync(out));
}

describe("question imports in the demo", () => {
  it("seeds an import in every state", async () => {
    const h = bankHarness();
    const list = unwrap(await h.as("meera").teacherLibrary.imports(SCHOOL));
    expect(new Set(list.map((i) => i.state))).toEqual(
      new Set([
        "awaiting_upload",
        "uploaded",
        "rejected",
        "mapped",
        "dry_run",
        "committed",
        "cancelled",
        "rolled_back",
      ]),
    );
    expect(list.find((i) => i.state === "rejected")?.failureCode).toBe("CSV_MALFORMED");
  });

  it("reads a CSV with a byte-order mark, classifies its rows, commits once and undoes it", async () => {
    const h = bankHarness();
    const api = h.as("meera");
    const csv = sheet(
      "N1,xi-c2-introduction-to-dbms,mcq,1,Which key links two tables?,Primary key,Foreign key,Candidate key,Super key,b,A foreign key refers to another table's primary key.,",
      "N2,xi-c1-basics-of-it,mcq,1,1 KB is equal to:,1000 bytes,1024 bits,1024 bytes,1000 bits,c,,",
      "N3,xi-c1-basics-of-it,mcq,1,Which of the following is an open source operating system?,Windows 10,Ubuntu,macOS,iOS,b,,",
      "N4,xi-c1-basics-of-it,state true or false,1,RAM keeps its contents without power.,,,,,false,RAM is volatile.,",
      'N5,xi-c1-basics-of-it,mcq,1,"Which is an input device?",Keyboard,Monitor,Printer,Speaker,,,',
      "N6,xi-c7-networking,true or false,1,A hub is smarter than a switch.,,,,,false,,",
    );
    const uploaded = await upload(api, new Uint8Array([...BOM, ...text(csv)]));
    expect(uploaded.import).toMatchObject({
      state: "uploaded",
      sheets: [{ sheet: "questions", headers: header.split(","), headerRow: 1 }],
    });
    const suggested = uploaded.import.mapping.sheets.questions!;
    expect(suggested).toMatchObject({
      externalId: "Sr No",
      chapterKey: "Chapter",
      type: "Question Type",
      stem: "Question",
      optionA: "Option A",
      answer: "Answer",
      rightsBasis: "Rights",
      left1: "",
    });

    let view = unwrap(
      await api.teacherImports.setMapping(
        SCHOOL,
        uploaded.import.id,
        uploaded.import.mapping,
        uploaded.import.revision,
      ),
    );
    view = unwrap(await api.teacherImports.dryRun(SCHOOL, view.import.id, view.import.revision));
    expect(view.rows.map((r) => [r.externalId, r.status, r.resolution])).toEqual([
      ["N1", "new", "create"],
      ["N2", "duplicate_exact", "skip"],
      ["N3", "duplicate_probable", "pending"],
      ["N4", "new", "create"],
      ["N5", "quarantined", "skip"],
      ["N6", "rejected", "skip"],
    ]);
    expect(view.rows[2]!.allowed).toEqual(["new_version", "distinct", "skip"]);
    expect(view.rows[4]!.issues).toEqual([{ code: "QUESTION_INVALID", field: "answer" }]);
    expect(view.import.totals).toMatchObject({
      received: 6,
      pending: 1,
      duplicates: 1,
      skipped: 3,
      rejected: 1,
    });

    const hash = view.import.dryRunHash!;
    const pending = await api.teacherImports.commit(SCHOOL, view.import.id, hash, "k-1");
    expect(pending).toMatchObject({ ok: false, error: { code: "IMPORT_ROWS_PENDING" } });
    view = unwrap(
      await api.teacherImports.resolveRow(SCHOOL, view.import.id, view.rows[2]!.id, {
        resolution: "distinct",
        expectedRevision: view.import.revision,
      }),
    );
    const before = bankArea(h.world).bank.questions.size;
    const first = unwrap(await api.teacherImports.commit(SCHOOL, view.import.id, hash, "k-2"));
    expect(first.report).toEqual({
      created: 3,
      versioned: 0,
      skipped: [
        { rowId: view.rows[1]!.id, reason: "skipped" },
        { rowId: view.rows[4]!.id, reason: "skipped" },
        { rowId: view.rows[5]!.id, reason: "skipped" },
      ],
    });
    expect(bankArea(h.world).bank.questions.size).toBe(before + 3);
    // The same key replays the answer; the import commits only once.
    expect(unwrap(await api.teacherImports.commit(SCHOOL, view.import.id, hash, "k-2"))).toEqual(
      first,
    );
    expect(await api.teacherImports.commit(SCHOOL, view.import.id, hash, "k-3")).toMatchObject({
      ok: false,
      error: { code: "IMPORT_ALREADY_COMMITTED" },
    });
    const created = first.view.rows.filter((r) => r.outcome === "created");
    expect(bankArea(h.world).bank.versions.get(created[0]!.versionId!)?.state).toBe("draft");

    const preview = unwrap(await api.teacherImports.rollbackPreview(SCHOOL, view.import.id));
    expect(preview.map((p) => p.action)).toEqual(["remove", "remove", "remove"]);
    unwrap(await api.teacherImports.rollback(SCHOOL, view.import.id, first.view.import.revision));
    expect(bankArea(h.world).bank.questions.size).toBe(before);
  });

  it("reads a workbook written by another spreadsheet library, every sheet with a header", async () => {
    const bytes = workbook(
      [
        "ws = wb.active",
        "ws.title = 'Unit 2'",
        "ws.append(['ID', 'Chapter', 'Type', 'Question', 'A', 'B', 'C', 'D', 'Answer'])",
        "ws.append(['D1', 'xi-c2-introduction-to-dbms', 'single choice', 'Which command adds a row?', 'INSERT', 'ADD', 'PUT', 'APPEND', 'a'])",
        "ws.append(['D2', 'xi-c2-introduction-to-dbms', 'true or false', 'DELETE removes the table structure.', None, None, None, None, 'false'])",
        "wb.create_sheet('Notes')",
      ].join("\n"),
    );
    expect(bytes).not.toBeNull();
    const h = bankHarness();
    const view = await upload(h.as("meera"), bytes!, "xlsx");
    expect(view.import.sheets).toEqual([
      {
        sheet: "Unit 2",
        headers: ["ID", "Chapter", "Type", "Question", "A", "B", "C", "D", "Answer"],
        headerRow: 1,
        rowCount: 2,
      },
    ]);
    const mapped = unwrap(
      await h
        .as("meera")
        .teacherImports.setMapping(
          SCHOOL,
          view.import.id,
          view.import.mapping,
          view.import.revision,
        ),
    );
    const dry = unwrap(
      await h.as("meera").teacherImports.dryRun(SCHOOL, mapped.import.id, mapped.import.revision),
    );
    expect(dry.rows.map((r) => [r.ref, r.status])).toEqual([
      ["Unit 2!2", "new"],
      ["Unit 2!3", "new"],
    ]);
  });

  it.each([
    [
      "a merged title above the header, in a workbook",
      "xlsx",
      workbook(
        [
          "ws = wb.active",
          "ws.title = 'Unit test'",
          "ws.append(['Unit test questions — XI'])",
          "ws.merge_cells('A1:E1')",
          "ws.append([])",
          "ws.append(['Sr No', 'Chapter', 'Question Type', 'Question', 'Answer'])",
          "ws.append(['T1', 'xi-c4-cyber-law', 'true or false', 'Phishing steals passwords.', 'true'])",
          "ws.append(['T2', 'xi-c4-cyber-law', 'true or false', 'Sharing an OTP is safe.', 'false'])",
        ].join("\n"),
      ),
      "Unit test",
      3,
    ],
    [
      "a title and a date above the header, in a CSV",
      "csv",
      text(
        [
          "Unit test questions — XI,,,,",
          "Set on 12 July,,,,",
          "Sr No,Chapter,Question Type,Question,Answer",
          "T1,xi-c4-cyber-law,true or false,Phishing steals passwords.,true",
          "T2,xi-c4-cyber-law,true or false,Sharing an OTP is safe.,false",
        ].join("\n"),
      ),
      "questions",
      3,
    ],
  ] as const)(
    "finds the header below %s and says which row it took",
    async (_, kind, bytes, name, at) => {
      expect(bytes).not.toBeNull();
      const h = bankHarness();
      const api = h.as("meera");
      const view = await upload(api, bytes!, kind);
      expect(view.import.sheets).toEqual([
        {
          sheet: name,
          headers: ["Sr No", "Chapter", "Question Type", "Question", "Answer"],
          headerRow: at,
          rowCount: 2,
        },
      ]);
      const mapped = unwrap(
        await api.teacherImports.setMapping(
          SCHOOL,
          view.import.id,
          view.import.mapping,
          view.import.revision,
        ),
      );
      const dry = unwrap(
        await api.teacherImports.dryRun(SCHOOL, mapped.import.id, mapped.import.revision),
      );
      expect(dry.rows.map((r) => [r.ref, r.externalId, r.status])).toEqual([
        [`${name}!${at + 1}`, "T1", "new"],
        [`${name}!${at + 2}`, "T2", "new"],
      ]);
    },
  );

  it("refers to a CSV row by the file line it starts on, past blank lines and line breaks in cells", async () => {
    const h = bankHarness();
    const api = h.as("meera");
    const csv = [
      "Sr No,Chapter,Question Type,Question,Answer",
      "",
      "T1,xi-c4-cyber-law,true or false,Phishing steals passwords.,true",
      "   ",
      "",
      'T2,xi-c4-cyber-law,fill in the blank,"Name the crime:',
      'sending fake bank mails.",phishing',
      "",
      "T3,xi-c4-cyber-law,true or false,Sharing an OTP is safe.,false",
    ];
    for (const newline of ["\n", "\r\n"]) {
      const view = await upload(api, text(csv.join(newline)));
      const mapped = unwrap(
        await api.teacherImports.setMapping(
          SCHOOL,
          view.import.id,
          view.import.mapping,
          view.import.revision,
        ),
      );
      const dry = unwrap(
        await api.teacherImports.dryRun(SCHOOL, mapped.import.id, mapped.import.revision),
      );
      expect(dry.rows.map((r) => [r.externalId, r.ref])).toEqual([
        ["T1", "questions!3"],
        ["T2", "questions!6"],
        ["T3", "questions!9"],
      ]);
    }
  });

  it.each([
    ["a CSV with broken quoting", text('a,b\n1,"open'), "csv", "CSV_MALFORMED"],
    ["a CSV with uneven rows", text("a,b\n1,2,3"), "csv", "CSV_MALFORMED"],
    [
      "text that is not UTF-8",
      new Uint8Array([0x61, 0x2c, 0x62, 0x0a, 0xe9, 0x2c, 0x31]),
      "csv",
      "FILE_ENCODING_INVALID",
    ],
    ["a sheet whose first row is data", text("1,2,3\n4,5,6"), "csv", "WORKBOOK_SHEET_INVALID"],
    [
      "a header named twice",
      text("Question,Answer,question\nx,y,z"),
      "csv",
      "WORKBOOK_SHEET_INVALID",
    ],
    ["an .xlsx that is not a ZIP", text("Question,Answer\nx,y"), "xlsx", "FILE_TYPE_UNSUPPORTED"],
    [
      "JSON of another schema",
      text('{"schemaVersion": 2, "questions": []}'),
      "json",
      "SCHEMA_UNSUPPORTED",
    ],
    [
      "5,001 rows",
      text(["Question,Answer", ...Array.from({ length: 5001 }, (_, i) => `Q${i},a`)].join("\n")),
      "csv",
      "ROW_LIMIT_EXCEEDED",
    ],
  ] as const)(
    "rejects %s with a clear reason and creates nothing",
    async (_, bytes, kind, code) => {
      const h = bankHarness();
      const before = bankArea(h.world).bank.questions.size;
      const view = await upload(h.as("meera"), bytes, kind);
      expect(view.import).toMatchObject({ state: "rejected", failureCode: code });
      expect(
        await h.as("meera").teacherImports.dryRun(SCHOOL, view.import.id, view.import.revision),
      ).toMatchObject({
        ok: false,
        error: { code: "IMPORT_STATE_INVALID" },
      });
      expect(bankArea(h.world).bank.questions.size).toBe(before);
    },
  );

  it("takes no bytes that differ from the declared size, and keeps the import waiting", async () => {
    const h = bankHarness();
    const api = h.as("meera");
    const created = unwrap(
      await api.teacherImports.createFileImport(SCHOOL, {
        source: "file",
        curriculumId: XI,
        fileKind: "csv",
        contentType: CSV,
        byteSize: 999,
        defaultRightsBasis: null,
      }),
    );
    const sent = await api.teacherImports.upload(created.upload, new Blob([text(sheet())]));
    expect(sent).toMatchObject({ ok: false, error: { code: "UPLOAD_FAILED", status: 400 } });
    const view = unwrap(await api.teacherImports.confirmUpload(SCHOOL, created.view.import.id));
    expect(view.import.state).toBe("awaiting_upload");
  });

  it("takes 5,000 rows under a title through dry run and commit", async () => {
    const h = bankHarness();
    const api = h.as("meera");
    const rows = Array.from(
      { length: 5000 },
      (_, i) =>
        `R${i},xi-c1-basics-of-it,true or false,1,Statement number ${i} about computers is true.,,,,,true,,`,
    );
    // The title is no header and no row: the file holds exactly the most rows allowed.
    const view = await upload(
      api,
      text(["Unit test questions — XI,,,,,,,,,,,", sheet(...rows)].join("\r\n")),
    );
    expect(view.import).toMatchObject({ state: "uploaded", sheets: [{ headerRow: 2 }] });
    const mapped = unwrap(
      await api.teacherImports.setMapping(
        SCHOOL,
        view.import.id,
        view.import.mapping,
        view.import.revision,
      ),
    );
    const dry = unwrap(
      await api.teacherImports.dryRun(SCHOOL, mapped.import.id, mapped.import.revision),
    );
    expect(dry.import.totals).toMatchObject({ received: 5000, newQuestions: 5000, pending: 0 });
    const done = unwrap(
      await api.teacherImports.commit(SCHOOL, dry.import.id, dry.import.dryRunHash!, "k-5000"),
    );
    expect(done.report.created).toBe(5000);
  }, 60000);

  it("copies starter questions, skipping the one already in the bank", async () => {
    const h = bankHarness();
    const view = unwrap(
      await h.as("meera").teacherLibrary.copyStarter(SCHOOL, {
        curriculumId: XI,
        starterVersionIds: ["stv_11_1_1", "stv_11_2_1"],
      }),
    );
    expect(view.import).toMatchObject({ source: "starter_library", state: "committed" });
    expect(view.rows.map((r) => r.outcome)).toEqual(["skipped", "created"]);
    expect(
      await h.as("meera").teacherLibrary.copyStarter(SCHOOL, {
        curriculumId: XI,
        starterVersionIds: ["stv_12_1_1"],
      }),
    ).toMatchObject({ ok: false, error: { code: "VALIDATION_FAILED" } });
  });

  it("keeps imports to authors and storage to waiting imports", async () => {
    const h = bankHarness();
    expect(await h.as("aarav").teacherLibrary.imports(SCHOOL)).toMatchObject({
      ok: false,
      error: { code: "PERMISSION_DENIED" },
    });
    expect(
      await h.as("rohan").teacherImports.createFileImport(SCHOOL, {
        source: "file",
        curriculumId: XI,
        fileKind: "csv",
        contentType: CSV,
        byteSize: 10,
        defaultRightsBasis: null,
      }),
    ).toMatchObject({ ok: false, error: { code: "PERMISSION_DENIED" } });
    // Storage takes bytes only at the address a grant named, once.
    const stray = await h.handler(
      new Request("https://demo.veridex.invalid/demo-storage/imports/imp_x/upl_y", {
        method: "PUT",
        body: "x",
      }),
    );
    expect(stray.status).toBe(403);
  });

  it.each([
    [0, "VALIDATION_FAILED"],
    [10485761, "FILE_TOO_LARGE"],
  ])("refuses to create an import of %i bytes", async (byteSize, code) => {
    const h = bankHarness();
    const result = await h.as("meera").teacherImports.createFileImport(SCHOOL, {
      source: "file",
      curriculumId: XI,
      fileKind: "csv",
      contentType: CSV,
      byteSize,
      defaultRightsBasis: null,
    });
    expect(result).toMatchObject({ ok: false, error: { code } });
  });
});
