import type { Id } from "../../core/service/catalogue/records";
import type {
  CommitReport,
  RollbackPreviewItem,
} from "../../core/service/catalogue/teacherImports";
import type { DemoBank } from "../bank/operations";
import { done, type Outcome } from "../http";
import type { DemoImport } from "./record";

// Committing an import's rows into the bank, and what undoing it would do.

/** Creates the drafts the rows' resolutions ask for; all or nothing. */
export function commitRows(bank: DemoBank, imp: DemoImport, authorId: Id): Outcome<CommitReport> {
  const importId = imp.record.id;
  // Decide every row before touching the bank, so a refusal leaves nothing half done.
  const plan = imp.rows.map((row) => {
    const content = imp.contents.get(row.id);
    const match = row.matches[0] ? bank.questions.get(row.matches[0]) : undefined;
    if (row.resolution === "skip" || !content)
      return { row, act: "skip" as const, reason: "skipped" };
    if (row.resolution === "create" || row.resolution === "distinct")
      return { row, act: "create" as const, content };
    if (!match || match.retiredAt !== null)
      return { row, act: "skip" as const, reason: "QUESTION_RETIRED" };
    const latest = bank.latest(match);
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
        ? bank.create(imp.record.curriculumId, step.content, authorId, origin)
        : step.act === "version"
          ? done(bank.addVersion(step.match, step.content, authorId, origin))
          : bank.replaceDraft(step.versionId, step.content, authorId);
    // The plan above already ruled out every refusal these steps know.
    if (!made.ok) return made;
    const version = made.value;
    row.questionId = version.questionId;
    row.versionId = version.id;
    row.outcome = step.act === "create" ? "created" : "versioned";
    if (step.act === "create") report.created += 1;
    else report.versioned += 1;
  }
  return done(report);
}

/** What undoing a committed import does to each question it brought. */
export function undoPlan(bank: DemoBank, imp: DemoImport): RollbackPreviewItem[] {
  return imp.rows.flatMap((row): RollbackPreviewItem[] => {
    if (row.outcome === "skipped" || !row.versionId || !row.questionId) return [];
    const version = bank.versions.get(row.versionId);
    if (!version) return [];
    const question = bank.questions.get(row.questionId)!;
    const base = { rowId: row.id, questionId: row.questionId, versionId: row.versionId };
    if (version.state === "draft" && version.revision === 1 && version.reviews.length === 0)
      return [{ ...base, action: "remove", reason: "untouched_draft" }];
    if (version.state === "published" && question.currentVersionId === version.id)
      return [{ ...base, action: "retire", reason: "published" }];
    return [{ ...base, action: "keep", reason: "in_use" }];
  });
}
