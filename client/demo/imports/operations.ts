import { IMPORT_MAX_BYTES } from "../../core/service/catalogue/teacherImports";
import type {
  Id,
  ImportMapping,
  ImportRecord,
  ImportRow,
  ImportView,
  RightsBasis,
  RowResolution,
} from "../../core/service/catalogue/records";
import type {
  CommitReport,
  RollbackPreviewItem,
} from "../../core/service/catalogue/teacherImports";
import type { DemoBank } from "../bank/operations";
import { digest, digestBytes, stableJson } from "../bank/hash";
import type { StarterQuestion } from "../bank/starters";
import type { BankQuestion, Curriculum, QuestionContent } from "../bank/types";
import { contentOf } from "../bank/seed";
import { fieldKeys, suggestMapping, type FieldKey } from "./fields";
import type { FileKind, ParsedSheet, ParseOutcome } from "./parse";
import { done, refused, type Outcome } from "../http";
import { readRow, type RowReading } from "./rows";

export interface DemoImport {
  record: ImportRecord;
  rows: ImportRow[];
  // The full content each row would create, for rows that can be taken.
  contents: Map<Id, QuestionContent>;
  createdBy: Id;
  // The upload grant storage issued for the file, and the bytes read from it.
  uploadKey: string | null;
  bytes: Uint8Array | null;
  sheets: ParsedSheet[] | null;
  // A starter copy's rows as they came from the starter library, for a repeated dry run.
  starterRows: Reading[] | null;
}

type Reading = { ref: string; reading: RowReading; starterVersionId?: Id };

export interface ImportEnvironment {
  now(): string;
  newId(prefix: string): string;
  // Reads a file's bytes into sheets; loaded on first use.
  parse(kind: FileKind, bytes: Uint8Array): Promise<ParseOutcome>;
  // What storage received for an upload grant, or null while nothing has arrived.
  received(uploadKey: string): Uint8Array | null;
}

const fold = (text: string) =>
  text
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, " ")
    .trim();

// Equal fingerprints mean the same question: chapter, folded stem and the whole body. They are
// only compared, so the text itself serves; no digest is needed.
const fingerprint = (c: Pick<QuestionContent, "chapterKey" | "stem" | "body">) =>
  stableJson({ chapterKey: c.chapterKey, stem: fold(c.stem), body: c.body });

/** An import as it starts: its record, no rows, no file. */
export function importOf(record: ImportRecord, createdBy: Id): DemoImport {
  return {
    record,
    rows: [],
    contents: new Map(),
    createdBy,
    uploadKey: null,
    bytes: null,
    sheets: null,
    starterRows: null,
  };
}

type RecordStart = Pick<
  ImportRecord,
  "id" | "state" | "source" | "curriculumId" | "classLevel" | "createdAt"
>;

/** A record with nothing read, mapped or committed yet, but what `start` says. */
export function recordOf(start: RecordStart & Partial<ImportRecord>): ImportRecord {
  return {
    fileKind: null,
    aiPages: null,
    byteSize: null,
    sourceHash: null,
    sheets: [],
    mapping: { sheets: {} },
    mappingRevision: 0,
    defaultRightsBasis: null,
    parserVersion: "demo-1",
    dryRunHash: null,
    totals: null,
    failureCode: null,
    committedAt: null,
    rolledBackAt: null,
    revision: 1,
    ...start,
  };
}

const cancellable = new Set(["awaiting_upload", "uploaded", "rejected", "mapped", "dry_run"]);

/** The question-import pipeline of the demo school, over its question bank. */
export class DemoImports {
  readonly imports = new Map<Id, DemoImport>();

  constructor(
    private readonly bank: DemoBank,
    private readonly env: ImportEnvironment,
  ) {}

  find(importId: Id): Outcome<DemoImport> {
    const imp = this.imports.get(importId);
    return imp ? done(imp) : refused(404, "NOT_FOUND");
  }

  view(imp: DemoImport): ImportView {
    return structuredClone({ import: imp.record, rows: imp.rows, ai: null });
  }

  // Newest first.
  list(): ImportRecord[] {
    return [...this.imports.values()]
      .map((i) => structuredClone(i.record))
      .sort((a, b) => (a.createdAt < b.createdAt ? 1 : a.createdAt > b.createdAt ? -1 : 0));
  }

  private touch(imp: DemoImport): void {
    imp.record.revision += 1;
  }

  // The import a step names, in one of the states the step starts from, at the revision it read.
  private expect(importId: Id, revision: number, states: string[]): Outcome<DemoImport> {
    const imp = this.imports.get(importId);
    if (!imp) return refused(404, "NOT_FOUND");
    if (!states.includes(imp.record.state)) return refused(409, "IMPORT_STATE_INVALID");
    if (revision !== imp.record.revision) return refused(409, "REVISION_CONFLICT");
    return done(imp);
  }

  private newRecord(
    curriculum: Curriculum,
    source: ImportRecord["source"],
    fileKind: FileKind | null,
    byteSize: number | null,
    rights: RightsBasis | null,
  ): ImportRecord {
    return recordOf({
      id: this.env.newId("imp"),
      curriculumId: curriculum.version.id,
      classLevel: curriculum.version.classLevel,
      source,
      state: "awaiting_upload",
      fileKind,
      byteSize,
      defaultRightsBasis: rights,
      createdAt: this.env.now(),
    });
  }

  createFileImport(
    createdBy: Id,
    curriculum: Curriculum,
    fileKind: FileKind,
    byteSize: number,
    rights: RightsBasis | null,
  ): Outcome<DemoImport> {
    if (byteSize > IMPORT_MAX_BYTES) return refused(413, "FILE_TOO_LARGE");
    const record = this.newRecord(curriculum, "file", fileKind, byteSize, rights);
    const imp = importOf(record, createdBy);
    this.imports.set(record.id, imp);
    return done(imp);
  }

  /** Upload complete: the file is scanned and read, and a column matching suggested. */
  async confirmUpload(importId: Id): Promise<Outcome<DemoImport>> {
    const imp = this.imports.get(importId);
    if (!imp) return refused(404, "NOT_FOUND");
    if (imp.record.source !== "file" || imp.record.state !== "awaiting_upload")
      return refused(409, "IMPORT_STATE_INVALID");
    if (imp.bytes === null && imp.uploadKey !== null) imp.bytes = this.env.received(imp.uploadKey);
    // Nothing has arrived yet: the scan waits and the import stays as it is.
    if (imp.bytes === null) return done(imp);
    const bytes = imp.bytes;
    const record = imp.record;
    record.sourceHash = `fnv32:${digestBytes(bytes)}:${bytes.length}`;
    const outcome: ParseOutcome =
      bytes.length !== record.byteSize
        ? { ok: false, code: "FILE_REJECTED" }
        : await this.env.parse(record.fileKind!, bytes);
    if (!outcome.ok) {
      record.state = "rejected";
      record.failureCode = outcome.code;
      imp.bytes = null;
    } else {
      imp.sheets = outcome.sheets;
      record.state = "uploaded";
      record.sheets = outcome.sheets.map((s) => ({
        sheet: s.sheet,
        headers: s.headers,
        headerRow: s.headerRow,
        rowCount: s.rows.length,
      }));
      record.mapping = {
        sheets: Object.fromEntries(outcome.sheets.map((s) => [s.sheet, suggestMapping(s.headers)])),
      };
    }
    this.touch(imp);
    return done(imp);
  }

  setMapping(importId: Id, mapping: unknown, revision: number): Outcome<DemoImport> {
    const source = this.imports.get(importId)?.record.source;
    if (source !== undefined && source !== "file") return refused(409, "IMPORT_STATE_INVALID");
    const found = this.expect(importId, revision, ["uploaded", "mapped", "dry_run"]);
    if (!found.ok) return found;
    const imp = found.value;
    const sheets = (mapping as ImportMapping | null)?.sheets;
    const bad = refused(400, "VALIDATION_FAILED", ["mapping"]);
    if (typeof sheets !== "object" || sheets === null || Array.isArray(sheets)) return bad;
    if (Object.keys(sheets).length === 0 && imp.record.sheets.length > 0) return bad;
    const clean: ImportMapping["sheets"] = {};
    for (const [name, fields] of Object.entries(sheets)) {
      const sheet = imp.record.sheets.find((s) => s.sheet === name);
      if (!sheet || typeof fields !== "object" || fields === null) return bad;
      clean[name] = {};
      for (const [field, header] of Object.entries(fields)) {
        if (!(fieldKeys as readonly string[]).includes(field) || typeof header !== "string")
          return bad;
        if (header !== "" && !sheet.headers.includes(header)) return bad;
        clean[name][field] = header;
      }
    }
    imp.record.mapping = { sheets: clean };
    imp.record.mappingRevision += 1;
    imp.record.state = "mapped";
    imp.record.dryRunHash = null;
    imp.record.totals = null;
    imp.rows = [];
    imp.contents.clear();
    this.touch(imp);
    return done(imp);
  }

  private rowsOfFile(imp: DemoImport): { ref: string; reading: RowReading }[] {
    const curriculum = this.bank.curriculum(imp.record.curriculumId)!;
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

  // Classifies rows against the bank and each other, and records the dry run.
  private classify(imp: DemoImport, readings: Reading[]): void {
    const exact = new Map<string, BankQuestion>();
    const similar = new Map<string, BankQuestion>();
    for (const q of this.bank.questions.values()) {
      if (q.retiredAt !== null) continue;
      const latest = this.bank.latest(q);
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
        const draftOpen = this.bank.latest(like).state === "draft";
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
    this.recount(imp);
  }

  private recount(imp: DemoImport): void {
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

  dryRun(importId: Id, revision: number): Outcome<DemoImport> {
    const found = this.expect(importId, revision, ["mapped", "dry_run"]);
    if (!found.ok) return found;
    const imp = found.value;
    if (imp.record.source === "file") this.classify(imp, this.rowsOfFile(imp));
    else this.classify(imp, imp.starterRows ?? []);
    this.touch(imp);
    return done(imp);
  }

  resolveRow(importId: Id, rowId: Id, resolution: unknown, revision: number): Outcome<DemoImport> {
    const found = this.expect(importId, revision, ["dry_run"]);
    if (!found.ok) return found;
    const imp = found.value;
    const row = imp.rows.find((r) => r.id === rowId);
    if (!row) return refused(404, "NOT_FOUND");
    if (!row.allowed.includes(resolution as RowResolution))
      return refused(400, "VALIDATION_FAILED", ["resolution"]);
    row.resolution = resolution as RowResolution;
    this.recount(imp);
    this.touch(imp);
    return done(imp);
  }

  /** Creates the drafts; all or nothing. Callers answer repeats of the same key themselves. */
  commit(
    importId: Id,
    dryRunHash: unknown,
    authorId: Id,
  ): Outcome<{ imp: DemoImport; report: CommitReport }> {
    const imp = this.imports.get(importId);
    if (!imp) return refused(404, "NOT_FOUND");
    if (imp.record.state === "committed") return refused(409, "IMPORT_ALREADY_COMMITTED");
    if (imp.record.state !== "dry_run") return refused(409, "IMPORT_STATE_INVALID");
    if (dryRunHash !== imp.record.dryRunHash) return refused(409, "DRY_RUN_STALE");
    if (imp.rows.some((r) => r.resolution === "pending"))
      return refused(409, "IMPORT_ROWS_PENDING");

    // Decide every row before touching the bank, so a refusal leaves nothing half done.
    const plan = imp.rows.map((row) => {
      const content = imp.contents.get(row.id);
      const match = row.matches[0] ? this.bank.questions.get(row.matches[0]) : undefined;
      if (row.resolution === "skip" || !content)
        return { row, act: "skip" as const, reason: "skipped" };
      if (row.resolution === "create" || row.resolution === "distinct")
        return { row, act: "create" as const, content };
      if (!match || match.retiredAt !== null)
        return { row, act: "skip" as const, reason: "QUESTION_RETIRED" };
      const latest = this.bank.latest(match);
      if (row.resolution === "accept_draft")
        return latest.state === "draft"
          ? { row, act: "replace" as const, content, match, versionId: latest.id }
          : { row, act: "skip" as const, reason: "QUESTION_NOT_DRAFT" };
      return latest.state === "draft" || latest.state === "in_review"
        ? { row, act: "skip" as const, reason: "QUESTION_DRAFT_EXISTS" }
        : { row, act: "version" as const, content, match };
    });

    const report: CommitReport = { created: 0, versioned: 0, skipped: [] };
    for (const step of plan) {
      const row = step.row;
      if (step.act === "skip") {
        row.outcome = "skipped";
        report.skipped.push({ rowId: row.id, reason: step.reason });
        continue;
      }
      const origin =
        row.starterVersionId !== null
          ? { kind: "starter" as const, importId, starterVersionId: row.starterVersionId }
          : { kind: "import" as const, importId, rowId: row.id };
      const made =
        step.act === "create"
          ? this.bank.create(imp.record.curriculumId, step.content, authorId, origin)
          : step.act === "version"
            ? done(this.bank.addVersion(step.match, step.content, authorId, origin))
            : this.bank.replaceDraft(step.versionId, step.content, authorId);
      // The plan above already ruled out every refusal these steps know.
      if (!made.ok) return made;
      const version = made.value;
      row.questionId = version.questionId;
      row.versionId = version.id;
      row.outcome = step.act === "create" ? "created" : "versioned";
      if (step.act === "create") report.created += 1;
      else report.versioned += 1;
    }
    imp.record.state = "committed";
    imp.record.committedAt = this.env.now();
    imp.bytes = null;
    this.touch(imp);
    return done({ imp, report });
  }

  cancel(importId: Id, revision: number): Outcome<DemoImport> {
    const found = this.expect(importId, revision, [...cancellable]);
    if (!found.ok) return found;
    const imp = found.value;
    imp.record.state = "cancelled";
    imp.bytes = null;
    imp.uploadKey = null;
    this.touch(imp);
    return done(imp);
  }

  rollbackPreview(importId: Id): Outcome<RollbackPreviewItem[]> {
    const imp = this.imports.get(importId);
    if (!imp) return refused(404, "NOT_FOUND");
    if (imp.record.state !== "committed") return refused(409, "IMPORT_STATE_INVALID");
    return done(this.undoPlan(imp));
  }

  // What undoing a committed import does to each question it brought.
  private undoPlan(imp: DemoImport): RollbackPreviewItem[] {
    return imp.rows.flatMap((row): RollbackPreviewItem[] => {
      if (row.outcome === "skipped" || !row.versionId || !row.questionId) return [];
      const version = this.bank.versions.get(row.versionId);
      if (!version) return [];
      const question = this.bank.questions.get(row.questionId)!;
      const base = { rowId: row.id, questionId: row.questionId, versionId: row.versionId };
      if (version.state === "draft" && version.revision === 1 && version.reviews.length === 0)
        return [{ ...base, action: "remove", reason: "untouched_draft" }];
      if (version.state === "published" && question.currentVersionId === version.id)
        return [{ ...base, action: "retire", reason: "published" }];
      return [{ ...base, action: "keep", reason: "in_use" }];
    });
  }

  rollback(importId: Id, revision: number): Outcome<void> {
    const found = this.expect(importId, revision, ["committed"]);
    if (!found.ok) return found;
    const imp = found.value;
    for (const item of this.undoPlan(imp)) {
      const undone: Outcome<void> | null =
        item.action === "remove"
          ? this.bank.removeDraft(item.versionId)
          : item.action === "retire"
            ? this.bank.retire(item.questionId, "Its import was undone.")
            : null;
      // The plan names only drafts it found and questions it holds.
      if (undone && !undone.ok) return undone;
    }
    imp.record.state = "rolled_back";
    imp.record.rolledBackAt = this.env.now();
    this.touch(imp);
    return done(undefined);
  }

  /** Copies starter questions as an import; it commits at once unless a row needs a decision. */
  copyStarters(
    createdBy: Id,
    curriculum: Curriculum,
    starters: StarterQuestion[],
  ): Outcome<DemoImport> {
    const record = this.newRecord(curriculum, "starter_library", null, null, "licensed");
    record.state = "mapped";
    const imp = importOf(record, createdBy);
    imp.starterRows = starters.map((s) => {
      const content = contentOf(s.question, curriculum);
      content.rights = { basis: "licensed", note: s.referenceKey };
      return {
        ref: `starter!${s.referenceKey}`,
        starterVersionId: s.versionId,
        reading: {
          externalId: s.referenceKey,
          preview: {
            chapterKey: content.chapterKey,
            stem: content.stem,
            marks: content.marks,
            body: { type: content.body.type },
          },
          content,
          issues: [],
          rejected: false,
        },
      };
    });
    this.imports.set(record.id, imp);
    this.classify(imp, imp.starterRows);
    if (imp.rows.some((r) => r.resolution === "pending")) {
      this.touch(imp);
      return done(imp);
    }
    const committed = this.commit(record.id, record.dryRunHash, createdBy);
    return committed.ok ? done(imp) : committed;
  }
}
