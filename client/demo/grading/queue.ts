import type { GradingItem, GradingQueue, GradingRow } from "../../core/service/catalogue/teacher";
import type { ClassMarksReport } from "../../core/service/catalogue/records";
import { reviewKeyOf } from "../../shared/model/marking";
import { answerText } from "../../shared/model/review";
import type { QuestionBody } from "../../shared/model/types";
import type { AttemptRecord } from "../../core/service";
import { attemptsOf } from "../assignments/state";
import type { AssignmentEntry } from "../assignments/state";
import { paperOf, papersOf } from "../papers/state";
import { feedbackOf } from "../practice/grading";
import { keysOf, resultsOf } from "../results/state";
import type { ItemMark } from "../results/operations";
import type { DemoWorld } from "../world/world";
import { gradingOf } from "./state";

const yesNo = (value: boolean) => (value ? "True" : "False");

// Shares of a matching question's marks, as the auto-marker gives them: two decimals at most.
const share = (marks: number, parts: number) =>
  parts <= 0 ? 0 : Math.round((marks / parts) * 100) / 100;

function criteriaOf(body: QuestionBody | undefined) {
  return body && (body.type === "short_answer" || body.type === "programming")
    ? (body.criteria ?? [])
    : [];
}

function itemsOf(
  world: DemoWorld,
  attempt: AttemptRecord,
  generation: number | null,
  marks: ReadonlyMap<number, ItemMark>,
): GradingItem[] {
  const keys = keysOf(world);
  const stored = world.attempts.attempts.get(attempt.id);
  const feedback = feedbackOf(attempt, keys);
  return attempt.items.map((item, index) => {
    const key = keys(item);
    const question = stored?.questions[index];
    const f = feedback[index]!;
    const objective = f.correct !== null;
    const teacher = marks.get(index);
    const answer = attempt.answers[index] ?? null;
    const status: GradingItem["status"] = objective
      ? generation === null
        ? "pending"
        : "auto"
      : teacher
        ? "teacher"
        : "pending";
    const awarded =
      status === "auto" ? (f.awarded ?? 0) : status === "teacher" ? teacher!.awarded : null;
    const shown: GradingItem = {
      index,
      chapterKey: item.chapterKey,
      responseType: item.responseType,
      counted: f.counted,
      status,
      awarded,
      max: item.marks,
      response: question ? answerText(question.body, answer, yesNo) : null,
      criteria: criteriaOf(key?.body).map((c) => ({
        id: c.id,
        description: c.description,
        max: c.marks,
        awarded: teacher?.criteria.find((x) => x.id === c.id)?.awarded ?? null,
      })),
      feedback: teacher?.feedback ?? null,
      stem: question?.stem ?? "",
      modelAnswer: key ? reviewKeyOf(key.body, key.explanation).modelAnswer : null,
    };
    const body = key?.body;
    if (body?.type === "matching_set" && question?.body.type === "matching_set") {
      const given = answer?.kind === "pairs" ? answer.pairs : [];
      const text = (list: { id: string; text: string }[], id: string | undefined) =>
        id === undefined ? null : (list.find((e) => e.id === id)?.text ?? id);
      const pairs = body.pairs ?? [];
      shown.pairs = pairs.map((p) => {
        const chosen = given.find((g) => g.leftId === p.leftId)?.rightId;
        return {
          left: text(body.left, p.leftId) ?? p.leftId,
          key: text(body.right, p.rightId) ?? p.rightId,
          chosen: text(body.right, chosen),
          marks: share(item.marks, pairs.length),
          correct: chosen === p.rightId,
        };
      });
    }
    return shown;
  });
}

function standingOf(world: DemoWorld, membershipId: string, classroomId: string): string {
  const m = world.membership(membershipId);
  if (!m || m.status !== "active") return "inactive";
  return m.classroomIds.includes(classroomId) ? "enrolled" : "withdrawn";
}

/** One student's row of a class test's grading queue, computed from what happened so far. */
export function queueRow(
  world: DemoWorld,
  entry: AssignmentEntry,
  membershipId: string,
): GradingRow {
  const area = gradingOf(world);
  const results = resultsOf(world);
  const assignmentId = entry.record.id;
  const member = world.membership(membershipId);
  const stored = results.rows.get(assignmentId)?.get(membershipId);
  // Release and corrections belong to the sitting that counts now: a retake starts unreleased.
  const sitting = results.current(assignmentId, membershipId)?.sitting ?? null;
  const row: GradingRow = {
    membershipId,
    displayName: member ? world.accountOf(member).displayName : membershipId,
    standing: standingOf(world, membershipId, entry.record.classroomId),
    released: sitting?.released ?? false,
    correction: sitting?.correction ?? null,
    correctedItems: [],
    status: "not_started",
    attemptId: null,
    generation: null,
    awarded: null,
    assessedMax: null,
    pendingMax: null,
    items: [],
  };
  if (stored?.offline) {
    return {
      ...row,
      status: "offline",
      awarded: stored.offline.awarded,
      assessedMax: stored.offline.max,
      pendingMax: 0,
    };
  }
  const open = attemptsOf(world, assignmentId, membershipId).find((a) => a.state === "in_progress");
  // The answers of an attempt still being written stay with the student.
  if (open) return { ...row, status: "in_progress", attemptId: open.id };
  const standing = results.standingOf(assignmentId, membershipId);
  const attempt = standing?.standing === "sat" ? standing.attempt : null;
  if (!attempt) return row;

  const generation = area.generations.get(attempt.id) ?? null;
  const items = itemsOf(
    world,
    attempt,
    generation,
    results.marksFor(assignmentId, membershipId, attempt.id),
  );
  const counted = items.filter((i) => i.counted);
  const pendingMax = counted.filter((i) => i.status === "pending").reduce((s, i) => s + i.max, 0);
  const assessed = counted.filter((i) => i.status !== "pending");
  return {
    ...row,
    status: generation !== null && pendingMax === 0 ? "graded" : "pending",
    attemptId: attempt.id,
    generation,
    awarded: generation === null ? null : assessed.reduce((s, i) => s + (i.awarded ?? 0), 0),
    assessedMax: generation === null ? null : assessed.reduce((s, i) => s + i.max, 0),
    pendingMax,
    items,
  };
}

/** When results were first released for the class test; null before any release. */
export function releasedAtOf(world: DemoWorld, assignmentId: string): string | null {
  const sittings = resultsOf(world).sittingsOf(assignmentId);
  const times = sittings.flatMap((s) => (s.released && s.releasedAt ? [s.releasedAt] : []));
  return times.length === 0 ? null : times.sort()[0]!;
}

export function queueOf(world: DemoWorld, entry: AssignmentEntry): GradingQueue {
  return {
    assignmentId: entry.record.id,
    releasedAt: releasedAtOf(world, entry.record.id),
    rows: entry.record.recipients.map((r) => queueRow(world, entry, r.membershipId)),
  };
}

/** The paper's marks: items outside every group, and the best `counted` of each group. */
export function paperMaxOf(world: DemoWorld, entry: AssignmentEntry): number {
  const paper = paperOf(papersOf(world), entry.record.paperId);
  if (!paper) return 0;
  const marks = paper.summary.items.map((i) => i.marks);
  const grouped = new Set(paper.choiceGroups.flatMap((g) => g.itemIndexes));
  const loose = marks.filter((_, i) => !grouped.has(i)).reduce((s, m) => s + m, 0);
  const groups = paper.choiceGroups.reduce((sum, g) => {
    const best = g.itemIndexes.map((i) => marks[i] ?? 0).sort((a, b) => b - a);
    return sum + best.slice(0, g.counted).reduce((s, m) => s + m, 0);
  }, 0);
  return loose + groups;
}

const round2 = (n: number) => Math.round(n * 100) / 100;

/** Class marks: every recipient, and figures over the students whose test is fully marked. */
export function classMarksOf(world: DemoWorld, entry: AssignmentEntry): ClassMarksReport {
  const queue = queueOf(world, entry);
  const done = queue.rows.filter((r) => r.status === "graded" || r.status === "offline");
  const marks = done.map((r) => r.awarded ?? 0).sort((a, b) => a - b);
  const mid = Math.floor(marks.length / 2);
  const median =
    marks.length === 0
      ? null
      : marks.length % 2 === 1
        ? marks[mid]!
        : round2((marks[mid - 1]! + marks[mid]!) / 2);
  return {
    assignmentId: entry.record.id,
    releasedAt: queue.releasedAt,
    paperMax: paperMaxOf(world, entry),
    asOf: world.iso(world.attempts.serverNow()),
    summary: {
      recipients: queue.rows.length,
      included: done.length,
      pending: queue.rows.filter((r) => r.status === "pending").length,
      missing: queue.rows.filter((r) => r.status === "not_started" || r.status === "in_progress")
        .length,
      mean: marks.length === 0 ? null : round2(marks.reduce((s, m) => s + m, 0) / marks.length),
      median,
      lowest: marks.length === 0 ? null : marks[0]!,
      highest: marks.length === 0 ? null : marks[marks.length - 1]!,
      lowSample: done.length < 5,
    },
    rows: queue.rows.map((r) => ({
      membershipId: r.membershipId,
      displayName: r.displayName,
      status: r.status,
      awarded: r.awarded,
      assessedMax: r.assessedMax,
      pendingMax: r.pendingMax,
    })),
  };
}
