import type { Id } from "../../core/service/catalogue/records";
import type { AttemptItem } from "../../shared/model/types";
import { codePointLength } from "../../core/codePoints";
import { isRecord, json, refusal, type DemoReply } from "../http";

// Students' reports of a question they met; one open report per student and version.

const REPORT_CATEGORIES = ["wrong_key", "unclear", "typo", "out_of_scope", "other"];

export interface QuestionReportRecord {
  id: Id;
  membershipId: Id;
  questionId: Id;
  versionId: Id;
  category: string;
  explanation: string;
  state: "open" | "resolved";
  createdAt: string;
}

interface ReportEnvironment {
  reports: QuestionReportRecord[];
  // Every item of the student's attempts: a report names a version the student was given.
  items(): AttemptItem[];
  newId(prefix: string): string;
  now(): string;
}

/** Files a student's report of a question version from one of their attempts. */
export function fileReport(env: ReportEnvironment, membershipId: Id, body: unknown): DemoReply {
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["versionId"]);
  const { versionId, category, explanation } = body;
  const bad: string[] = [];
  if (typeof versionId !== "string") bad.push("versionId");
  if (typeof category !== "string" || !REPORT_CATEGORIES.includes(category)) bad.push("category");
  const text = typeof explanation === "string" ? explanation.trim() : "";
  if (text === "" || codePointLength(text) > 2000) bad.push("explanation");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  const item = env.items().find((i) => i.versionId === versionId);
  if (!item) return refusal(404, "NOT_FOUND");
  const open = env.reports.some(
    (r) => r.membershipId === membershipId && r.versionId === versionId && r.state === "open",
  );
  if (open) return refusal(409, "QUESTION_REPORT_OPEN");
  const report: QuestionReportRecord = {
    id: env.newId("qrp"),
    membershipId,
    questionId: item.questionId,
    versionId: versionId as string,
    category: category as string,
    explanation: text,
    state: "open",
    createdAt: env.now(),
  };
  env.reports.push(report);
  return json(201, structuredClone(report));
}
