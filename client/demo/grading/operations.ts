import {
  FEEDBACK_MAX,
  type GradeOutcome,
  type GradeRun,
  type GradingRow,
} from "../../core/service/catalogue/teacher";
import type { ReleaseOutcome } from "../../core/service/catalogue/teacherResults";
import type { ResultCriterion } from "../../shared/model/types";
import type { AssignmentEntry } from "../assignments/state";
import { isRecord, json, refusal, type DemoReply } from "../http";
import { markRefusal } from "../results/operations";
import { resultsOf } from "../results/state";
import type { DemoWorld } from "../world/world";
import { queueOf, queueRow, releasedAtOf } from "./queue";
import { gradingOf } from "./state";
import { revisionConflict } from "../revision";

/**
 * Scores the objective answers of every closed attempt no run has covered yet. Attempts still
 * being written are only counted; their turn comes after they are submitted.
 */
export function runGrading(world: DemoWorld, entry: AssignmentEntry): GradeRun {
  const area = gradingOf(world);
  const run: GradeRun = { graded: 0, unchanged: 0, open: 0 };
  for (const recipient of entry.record.recipients) {
    const row = queueRow(world, entry, recipient.membershipId);
    if (row.status === "in_progress") run.open += 1;
    else if (row.attemptId === null) continue;
    else if (row.generation !== null) run.unchanged += 1;
    else {
      area.generations.set(row.attemptId, 1);
      run.graded += 1;
    }
  }
  return run;
}

const isWhole = (v: unknown): v is number => typeof v === "number" && Number.isInteger(v);

/** A teacher's marks for one item of one attempt, checked in full before anything changes. */
export function gradeItem(
  world: DemoWorld,
  entry: AssignmentEntry,
  attemptId: string,
  body: unknown,
): DemoReply {
  const row = queueOf(world, entry).rows.find(
    (r) => r.attemptId === attemptId && (r.status === "pending" || r.status === "graded"),
  );
  if (!row) return refusal(404, "NOT_FOUND");
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["itemIndex"]);
  const item = isWhole(body.itemIndex) ? row.items[body.itemIndex] : undefined;
  if (!item) return refusal(404, "NOT_FOUND");
  const expected = body.expectedGeneration;
  if (expected !== null && !isWhole(expected))
    return refusal(400, "VALIDATION_FAILED", ["expectedGeneration"]);
  if (row.released) return refusal(409, "RESULTS_RELEASED");
  if (row.generation === null || expected !== row.generation) return revisionConflict();
  if (item.status === "auto" || !item.counted) return refusal(409, "NOT_TEACHER_GRADED");

  const awarded = body.awarded;
  if (typeof awarded !== "number") return refusal(400, "VALIDATION_FAILED", ["awarded"]);
  const wrongMark = markRefusal(awarded, item.max);
  if (wrongMark) return wrongMark;
  const feedbackIn = body.feedback ?? "";
  if (typeof feedbackIn !== "string") return refusal(400, "VALIDATION_FAILED", ["feedback"]);
  const feedback = feedbackIn.trim();
  if (feedback.length > FEEDBACK_MAX) return refusal(400, "VALIDATION_FAILED", ["feedback"]);

  const criteria = mergedCriteria(item.criteria, body.criteria);
  if ("status" in criteria) return criteria;
  if (criteria.list.length > 0 && criteria.list.reduce((s, c) => s + c.awarded, 0) !== awarded)
    return refusal(400, "RUBRIC_TOTAL_MISMATCH");

  const refused = resultsOf(world).setItemMarks(entry.record.id, row.membershipId, item.index, {
    awarded,
    feedback: feedback === "" ? null : feedback,
    criteria: criteria.list,
  });
  if (refused) return refused;
  gradingOf(world).generations.set(attemptId, row.generation + 1);
  const now = queueRow(world, entry, row.membershipId);
  const outcome: GradeOutcome = {
    attemptId,
    generation: now.generation!,
    source: "online",
    awarded: now.awarded ?? 0,
    assessedMax: now.assessedMax ?? 0,
    pendingMax: now.pendingMax ?? 0,
  };
  return json(200, outcome);
}

// The rubric after this request: the criteria it names take its marks, the others keep theirs.
// Every criterion must end up marked, since the marks of the item are their sum.
function mergedCriteria(
  known: GradingRow["items"][number]["criteria"],
  sent: unknown,
): { list: ResultCriterion[] } | DemoReply {
  if (sent === undefined || sent === null) sent = [];
  if (!Array.isArray(sent)) return refusal(400, "VALIDATION_FAILED", ["criteria"]);
  if (known.length === 0)
    return sent.length === 0 ? { list: [] } : refusal(400, "VALIDATION_FAILED", ["criteria"]);
  const given = new Map<string, number>();
  for (const c of sent) {
    if (!isRecord(c) || typeof c.id !== "string" || given.has(c.id))
      return refusal(400, "VALIDATION_FAILED", ["criteria"]);
    const criterion = known.find((k) => k.id === c.id);
    if (!criterion) return refusal(400, "VALIDATION_FAILED", ["criteria"]);
    if (typeof c.awarded !== "number") return refusal(400, "VALIDATION_FAILED", ["criteria"]);
    const wrongMark = markRefusal(c.awarded, criterion.max);
    if (wrongMark) return wrongMark;
    given.set(c.id, c.awarded);
  }
  const list: ResultCriterion[] = [];
  for (const k of known) {
    const awarded = given.get(k.id) ?? k.awarded;
    if (awarded === null) return refusal(400, "RUBRIC_TOTAL_MISMATCH");
    list.push({ id: k.id, description: k.description, max: k.max, awarded });
  }
  return { list };
}

export type ReleaseMode = "graded" | "all";

/**
 * Releases every unreleased student whose test is fully marked (or marked on paper); the rest
 * are held and can be released later. In mode `all` nothing is released while any attempt is
 * open or any marking waits.
 */
export function releaseResults(
  world: DemoWorld,
  entry: AssignmentEntry,
  mode: ReleaseMode,
): DemoReply {
  const unreleased = queueOf(world, entry).rows.filter((r) => !r.released);
  if (unreleased.length === 0) return refusal(409, "RESULTS_RELEASED");
  const ready = unreleased.filter((r) => r.status === "graded" || r.status === "offline");
  const open = unreleased.some((r) => r.status === "in_progress" || r.status === "pending");
  if (ready.length === 0 || (mode === "all" && open)) return refusal(409, "GRADING_INCOMPLETE");
  const refused = resultsOf(world).release(
    entry.record.id,
    ready.map((r) => r.membershipId),
  );
  if (refused) return refused;
  const outcome: ReleaseOutcome = {
    releasedAt: releasedAtOf(world, entry.record.id)!,
    released: ready.length,
    held: unreleased.length - ready.length,
  };
  return json(200, outcome);
}
