import type { ImportRow } from "../../core/service/catalogue/records";
import type { DemoBank } from "../bank/operations";
import { digest, stableJson } from "../bank/hash";
import type { BankQuestion, QuestionContent } from "../bank/types";
import { fieldKeys, type FieldKey } from "./fields";
import type { DemoImport, Reading } from "./record";
import { readRow } from "./rows";

// The dry run: reading the file's rows through the column matching, and sorting them into new
// questions, duplicates and rows that cannot be taken.

const fold = (text: string) =>
  text
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, " ")
    .trim();

// Equal fingerprints mean the same question: chapter, folded stem and the whole body. They are
// only compared, so the text itself serves; no digest is needed.
const fingerprint = (c: Pick<QuestionContent, "chapterKey" | "stem" | "body">) =>
  stableJson({ chapterKey: c.chapterKey, stem: fold(c.stem), body: c.body });

/** The rows of the file as the column matching reads them. */
export function rowsOfFile(bank: DemoBank, imp: DemoImport): Reading[] {
  const curriculum = bank.curriculum(imp.record.curriculumId)!;
  // A sheet the column matching leaves out is one the teacher chose not to read.
  const mapped = (imp.sheets ?? []).filter((s) => imp.record.mapping.sheets[s.sheet]);
  return mapped.flatMap((sheet) => {
    const mapping = imp.record.mapping.sheets[sheet.sheet] ?? {};
    const column = (field: FieldKey) => {
      const header = mapping[field] ?? "";
      return header === "" ? -1 : sheet.headers.indexOf(header);
    };
    const columns = new Map(fieldKeys.map((f) => [f, column(f)]));
    return sheet.rows.map((row) => ({
      ref: `${sheet.sheet}!${row.number}`,
      reading: readRow(
        (field) => {
          const at = columns.get(field) ?? -1;
          return at < 0 ? "" : (row.cells[at] ?? "").trim();
        },
        curriculum,
        imp.record.defaultRightsBasis,
        (field) => row.dates?.includes(columns.get(field) ?? -1) ?? false,
      ),
    }));
  });
}

/** Classifies rows against the bank and each other, and records the dry run. */
export function classify(bank: DemoBank, imp: DemoImport, readings: Reading[]): void {
  const exact = new Map<string, BankQuestion>();
  const similar = new Map<string, BankQuestion>();
  for (const q of bank.questions.values()) {
    if (q.retiredAt !== null) continue;
    const latest = bank.latest(q);
    exact.set(fingerprint(latest.content), q);
    similar.set(`${latest.content.chapterKey}\n${fold(latest.content.stem)}`, q);
  }
  const inFile = new Map<string, string>();
  imp.contents.clear();
  imp.rows = readings.map(({ ref, reading, starterVersionId }, i) => {
    const id = `${imp.record.id}_r${i + 1}`;
    const row: ImportRow = {
      id,
      ordinal: i + 1,
      ref,
      externalId: reading.externalId,
      status: "new",
      issues: reading.issues,
      matches: [],
      sameAsRef: null,
      allowed: ["create", "skip"],
      resolution: "create",
      content: reading.preview,
      starterVersionId: starterVersionId ?? null,
      questionId: null,
      versionId: null,
      outcome: null,
    };
    const c = reading.content;
    if (reading.rejected || c === null) {
      row.status = reading.rejected ? "rejected" : "quarantined";
      row.allowed = ["skip"];
      row.resolution = "skip";
      return row;
    }
    const print = fingerprint(c);
    const twin = exact.get(print);
    const earlier = inFile.get(print);
    const like = similar.get(`${c.chapterKey}\n${fold(c.stem)}`);
    if (twin || earlier) {
      row.status = "duplicate_exact";
      row.matches = twin ? [twin.id] : [];
      row.sameAsRef = earlier ?? null;
      row.allowed = ["skip"];
      row.resolution = "skip";
      row.issues = [...row.issues, { code: "DUPLICATE_EXACT", field: "stem" }];
      return row;
    }
    inFile.set(print, ref);
    imp.contents.set(id, c);
    if (like) {
      const draftOpen = bank.latest(like).state === "draft";
      row.status = "duplicate_probable";
      row.matches = [like.id];
      row.allowed = [draftOpen ? "accept_draft" : "new_version", "distinct", "skip"];
      row.resolution = "pending";
      row.issues = [...row.issues, { code: "DUPLICATE_REVIEW_REQUIRED", field: "stem" }];
    }
    return row;
  });
  imp.record.state = "dry_run";
  // A row's content follows from the file and the mapping, so the file's hash and the
  // mapping's revision stand for it; the bank adds each row's status and matches. Hashing no
  // content keeps this cheap for thousands of rows.
  imp.record.dryRunHash = `dr-${digest(
    stableJson({
      file: imp.record.sourceHash,
      mapping: imp.record.mappingRevision,
      rows: imp.rows.map((r) => [r.ref, r.status, r.matches, r.sameAsRef]),
    }),
  )}`;
  recount(imp);
}

/** The import's totals from its rows' current resolutions. */
export function recount(imp: DemoImport): void {
  const rows = imp.rows;
  const count = (f: (r: ImportRow) => boolean) => rows.filter(f).length;
  const mapped = Object.values(imp.record.mapping.sheets).reduce(
    (n, m) => n + Object.values(m).filter((h) => h !== "").length,
    0,
  );
  imp.record.totals = {
    received: rows.length,
    newQuestions: count((r) => r.resolution === "create" || r.resolution === "distinct"),
    newVersions: count((r) => r.resolution === "new_version" || r.resolution === "accept_draft"),
    skipped: count((r) => r.resolution === "skip"),
    // Exact duplicates are skipped without asking, so they count as skipped, not here.
    duplicates: count((r) => r.status === "duplicate_probable"),
    quarantined: count((r) => r.status === "quarantined"),
    rejected: count((r) => r.status === "rejected"),
    pending: count((r) => r.resolution === "pending"),
    cells: rows.length * mapped,
  };
}
