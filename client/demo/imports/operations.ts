import type {
  Id,
  ImportMapping,
  ImportRecord,
  ImportView,
  RightsBasis,
  RowResolution,
} from "../../core/service/catalogue/records";
import {
  IMPORT_MAX_BYTES,
  type CommitReport,
  type RollbackPreviewItem,
} from "../../core/service/catalogue/teacherImports";
import type { DemoBank } from "../bank/operations";
import { digestBytes } from "../bank/hash";
import type { StarterQuestion } from "../bank/starters";
import type { Curriculum } from "../bank/types";
import { contentOf } from "../bank/seed";
import { done, refused, type Outcome } from "../http";
import { commitRows, undoPlan } from "./commit";
import { classify, recount, rowsOfFile } from "./dryRun";
import { fieldKeys, suggestMapping } from "./fields";
import type { FileKind, ParseOutcome } from "./parse";
import { importOf, recordOf, type DemoImport, type ImportEnvironment } from "./record";
import { staleRevision } from "../revision";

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
    if (revision !== imp.record.revision) return staleRevision();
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

  dryRun(importId: Id, revision: number): Outcome<DemoImport> {
    const found = this.expect(importId, revision, ["mapped", "dry_run"]);
    if (!found.ok) return found;
    const imp = found.value;
    if (imp.record.source === "file") classify(this.bank, imp, rowsOfFile(this.bank, imp));
    else classify(this.bank, imp, imp.starterRows ?? []);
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
    recount(imp);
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

    const report = commitRows(this.bank, imp, authorId);
    if (!report.ok) return report;
    imp.record.state = "committed";
    imp.record.committedAt = this.env.now();
    imp.bytes = null;
    this.touch(imp);
    return done({ imp, report: report.value });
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
    return done(undoPlan(this.bank, imp));
  }

  rollback(importId: Id, revision: number): Outcome<void> {
    const found = this.expect(importId, revision, ["committed"]);
    if (!found.ok) return found;
    const imp = found.value;
    for (const item of undoPlan(this.bank, imp)) {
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
    classify(this.bank, imp, imp.starterRows);
    if (imp.rows.some((r) => r.resolution === "pending")) {
      this.touch(imp);
      return done(imp);
    }
    const committed = this.commit(record.id, record.dryRunHash, createdBy);
    return committed.ok ? done(imp) : committed;
  }
}
