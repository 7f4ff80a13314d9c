import {
  PRACTICAL_OBSERVATION_MAX,
  PRACTICAL_REASON_MIN,
  REASON_MAX,
} from "../../core/service/catalogue/limits";
import type { EvidenceFiles } from "../../core/service/catalogue/teacherRecords";
import type {
  PracticalAssignment,
  PracticalQueue,
  PracticalQueueRow,
} from "../../core/service/catalogue/teacher";
import { isSchoolAdmin } from "../assignments/state";
import { teaches } from "../classes/state";
import { isRecord, json, noContent, refusal, type DemoReply } from "../http";
import { journalsArea } from "../journals/state";
import {
  emptyRow,
  practicalsArea,
  rowOf,
  type DemoPracticalAssignment,
  type DemoPracticalRow,
} from "../practicals/state";
import { markRefusal } from "../results/operations";
import { memberOf, type DemoOperations, type RouteContext } from "../routes/route";
import type { DemoMembership } from "../world/types";
import type { DemoWorld } from "../world/world";
import { reviewOf } from "./reviewSeed";
import { revisionConflict } from "../revision";

function studentsOf(world: DemoWorld, a: DemoPracticalAssignment): DemoMembership[] {
  const area = practicalsArea(world);
  const withRows = new Set(
    area.rows.filter((r) => r.assignmentId === a.id).map((r) => r.membershipId),
  );
  return world.data.memberships
    .filter(
      (m) =>
        m.role === "student" &&
        ((m.status === "active" && m.classroomIds.includes(a.classroomId)) ||
          withRows.has(m.membershipId)),
    )
    .sort((x, y) => (x.rollNumber ?? 0) - (y.rollNumber ?? 0));
}

function statusOf(row: DemoPracticalRow | undefined): PracticalQueueRow["status"] {
  if (!row?.submittedAt) return "not_submitted";
  const marks = Object.values(row.marks);
  const marked = marks.filter((m) => m !== null).length;
  if (marked === marks.length) return "graded";
  return marked === 0 ? "submitted" : "pending";
}

function queueRowOf(
  world: DemoWorld,
  a: DemoPracticalAssignment,
  m: DemoMembership,
): PracticalQueueRow {
  const row = rowOf(practicalsArea(world), a.id, m.membershipId) ?? emptyRow(a, m.membershipId);
  const status = statusOf(row);
  const marked = a.rubric.filter((c) => typeof row.marks[c.key] === "number");
  return {
    membershipId: m.membershipId,
    displayName: world.accountOf(m).displayName,
    standing:
      m.status !== "active"
        ? "inactive"
        : m.classroomIds.includes(a.classroomId)
          ? "enrolled"
          : "withdrawn",
    status,
    evidence: row.evidence,
    late: row.late,
    closesAt: a.closesAt,
    submittedAt: row.submittedAt,
    generation: row.generation,
    marks: { ...row.marks },
    awarded: marked.length === 0 ? null : marked.reduce((s, c) => s + row.marks[c.key]!, 0),
    pendingMax:
      status === "not_submitted"
        ? null
        : a.rubric.filter((c) => row.marks[c.key] === null).reduce((s, c) => s + c.max, 0),
    observations: row.observations.map((o) => ({ note: o.note, createdAt: o.createdAt })),
    correction: row.correction
      ? {
          reason: row.correction.reason,
          fromGeneration: row.correction.fromGeneration,
          toGeneration: row.correction.toGeneration,
          correctedAt: row.correction.correctedAt,
          flaggedSignoffId: row.correction.flaggedSignoffId,
        }
      : null,
  };
}

function summaryOf(world: DemoWorld, a: DemoPracticalAssignment): PracticalAssignment {
  return {
    id: a.id,
    taskId: a.taskId,
    classroomId: a.classroomId,
    title: a.title,
    instructions: a.instructions,
    rubric: a.rubric.map((c) => ({ ...c })),
    rubricPolicy: a.rubricPolicy,
    taskHash: a.taskHash,
    recipients: world.data.memberships.filter(
      (m) =>
        m.role === "student" && m.status === "active" && m.classroomIds.includes(a.classroomId),
    ).length,
    closesAt: a.closesAt,
    createdAt: a.createdAt,
  };
}

export function practicalQueueOf(world: DemoWorld, a: DemoPracticalAssignment): PracticalQueue {
  return {
    assignment: summaryOf(world, a),
    releasedAt: a.releasedAt,
    rows: studentsOf(world, a).map((m) => queueRowOf(world, a, m)),
  };
}

type Who = "reader" | "marker" | "releaser";

// The class's teachers mark and observe; those holding `grades.release` also release and
// correct; administrators may read.
function practical(
  who: Who,
  run: (ctx: RouteContext, a: DemoPracticalAssignment, member: DemoMembership) => DemoReply,
) {
  return (ctx: RouteContext): DemoReply => {
    reviewOf(ctx.world);
    const member = memberOf(ctx);
    if (member.role === "student") return refusal(403, "PERMISSION_DENIED");
    const a = practicalsArea(ctx.world).assignments.find((x) => x.id === ctx.params.assignmentId);
    if (!a) return refusal(404, "NOT_FOUND");
    const teacher = teaches(ctx.world, member, a.classroomId);
    const ok =
      who === "reader"
        ? teacher || isSchoolAdmin(member)
        : teacher && (who === "marker" || member.capabilities.includes("grades.release"));
    return ok ? run(ctx, a, member) : refusal(403, "PERMISSION_DENIED");
  };
}

const isWhole = (v: unknown): v is number => typeof v === "number" && Number.isInteger(v);

// The marks of a request: every rubric key, each blank (null) or a whole number in range.
function marksOf(
  a: DemoPracticalAssignment,
  sent: unknown,
): { marks: Record<string, number | null> } | DemoReply {
  if (!isRecord(sent)) return refusal(400, "VALIDATION_FAILED", ["marks"]);
  const keys = new Set(a.rubric.map((c) => c.key));
  if (Object.keys(sent).some((k) => !keys.has(k)))
    return refusal(400, "VALIDATION_FAILED", ["marks"]);
  const marks: Record<string, number | null> = {};
  for (const c of a.rubric) {
    const v = sent[c.key];
    if (v === null || v === undefined) {
      marks[c.key] = null;
      continue;
    }
    if (typeof v !== "number") return refusal(400, "VALIDATION_FAILED", ["marks"]);
    const wrongMark = markRefusal(v, c.max);
    if (wrongMark) return wrongMark;
    marks[c.key] = v;
  }
  return { marks };
}

// The submitted row a mark names, with the generation the teacher saw.
function markedRow(
  ctx: RouteContext,
  a: DemoPracticalAssignment,
): { row: DemoPracticalRow; marks: Record<string, number | null> } | DemoReply {
  const row = rowOf(practicalsArea(ctx.world), a.id, ctx.params.membershipId ?? "");
  if (!row) return refusal(404, "NOT_FOUND");
  const body = isRecord(ctx.body) ? ctx.body : {};
  if (!isWhole(body.expectedGeneration))
    return refusal(400, "VALIDATION_FAILED", ["expectedGeneration"]);
  if (!row.submittedAt) return refusal(400, "VALIDATION_FAILED", ["membershipId"]);
  const checked = marksOf(a, body.marks);
  if ("status" in checked) return checked;
  if (body.expectedGeneration !== row.generation) return revisionConflict();
  return { row, marks: checked.marks };
}

function grade(ctx: RouteContext, a: DemoPracticalAssignment): DemoReply {
  if (a.releasedAt) return refusal(409, "RESULTS_RELEASED");
  const found = markedRow(ctx, a);
  if ("status" in found) return found;
  found.row.marks = found.marks;
  found.row.generation += 1;
  return noContent();
}

function correct(ctx: RouteContext, a: DemoPracticalAssignment, m: DemoMembership): DemoReply {
  if (!a.releasedAt) return refusal(409, "RESULTS_NOT_RELEASED");
  const body = isRecord(ctx.body) ? ctx.body : {};
  const reason = typeof body.reason === "string" ? body.reason.trim() : "";
  if (reason.length < PRACTICAL_REASON_MIN || reason.length > REASON_MAX)
    return refusal(400, "VALIDATION_FAILED", ["reason"]);
  const found = markedRow(ctx, a);
  if ("status" in found) return found;
  const { row, marks } = found;
  // A practical that fed a signed-off journal is flagged, so the journal is checked again.
  const journal = journalsArea(ctx.world).journals.find(
    (j) => j.membershipId === row.membershipId && j.classroomId === a.classroomId,
  );
  const correction = {
    reason,
    fromGeneration: row.generation,
    toGeneration: row.generation + 1,
    correctedAt: ctx.world.iso(),
    correctedByMembershipId: m.membershipId,
    flaggedSignoffId: journal?.signoff?.state === "signed" ? journal.signoff.id : null,
  };
  row.marks = marks;
  row.generation += 1;
  row.correction = correction;
  return json(200, {
    grade: { membershipId: row.membershipId, marks: { ...marks }, generation: row.generation },
    correction: { ...correction },
  });
}

function observe(ctx: RouteContext, a: DemoPracticalAssignment, m: DemoMembership): DemoReply {
  const body = isRecord(ctx.body) ? ctx.body : {};
  const student = studentsOf(ctx.world, a).find((s) => s.membershipId === body.membershipId);
  if (!student) return refusal(404, "NOT_FOUND");
  if (a.releasedAt) return refusal(409, "RESULTS_RELEASED");
  const note = typeof body.note === "string" ? body.note.trim() : "";
  if (note === "" || note.length > PRACTICAL_OBSERVATION_MAX)
    return refusal(400, "VALIDATION_FAILED", ["note"]);
  const area = practicalsArea(ctx.world);
  let row = rowOf(area, a.id, student.membershipId);
  if (!row) {
    row = emptyRow(a, student.membershipId);
    area.rows.push(row);
  }
  const observation = { note, createdAt: ctx.world.iso(), byMembershipId: m.membershipId };
  row.observations.push(observation);
  row.generation += 1;
  return json(201, { note, createdAt: observation.createdAt });
}

function release(ctx: RouteContext, a: DemoPracticalAssignment): DemoReply {
  if (a.releasedAt) return refusal(409, "RESULTS_RELEASED");
  const statuses = practicalQueueOf(ctx.world, a).rows.map((r) => r.status);
  const unmarked = statuses.some((s) => s === "submitted" || s === "pending");
  if (unmarked || statuses.every((s) => s === "not_submitted"))
    return refusal(409, "GRADING_INCOMPLETE");
  a.releasedAt = ctx.world.iso();
  return json(200, { releasedAt: a.releasedAt });
}

function evidenceFiles(ctx: RouteContext, a: DemoPracticalAssignment): DemoReply {
  const files: EvidenceFiles = {
    available: true,
    files: reviewOf(ctx.world)
      .files.filter((f) => f.assignmentId === a.id)
      .map(({ assignmentId: _, ...f }) => ({ ...f })),
  };
  return json(200, files);
}

export const practicalReviewOperations: DemoOperations = {
  "teacher.practicalAssignments": (ctx) => {
    reviewOf(ctx.world);
    const member = memberOf(ctx);
    if (member.role === "student") return refusal(403, "PERMISSION_DENIED");
    const list = practicalsArea(ctx.world)
      .assignments.filter((a) => isSchoolAdmin(member) || teaches(ctx.world, member, a.classroomId))
      .sort((x, y) => y.createdAt.localeCompare(x.createdAt))
      .map((a) => summaryOf(ctx.world, a));
    return json(200, { assignments: list });
  },
  "teacher.practicalQueue": practical("reader", (ctx, a) =>
    json(200, practicalQueueOf(ctx.world, a)),
  ),
  "teacherRecords.evidenceFiles": practical("reader", evidenceFiles),
  "teacherRecords.addObservation": practical("marker", observe),
  "teacher.gradePractical": practical("marker", grade),
  "teacherRecords.correctPractical": practical("releaser", correct),
  "teacherRecords.releasePracticals": practical("releaser", release),
};
