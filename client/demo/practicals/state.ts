import type { RubricCriterion, StudentPractical } from "../../core/service/catalogue/student";
import type { DemoWorld } from "../world/world";

export interface DemoPracticalAssignment {
  id: string;
  taskId: string;
  classroomId: string;
  title: string;
  instructions: string;
  rubric: RubricCriterion[];
  rubricPolicy: "all_criteria";
  taskHash: string;
  closesAt: string | null;
  createdAt: string;
  createdByMembershipId: string;
  // Null until the teacher releases the marks.
  releasedAt: string | null;
}

export interface DemoPracticalCorrection {
  reason: string;
  fromGeneration: number;
  toGeneration: number;
  correctedAt: string;
  correctedByMembershipId: string;
  flaggedSignoffId: string | null;
}

// One student's work on one practical; a row exists once there is anything to hold (evidence,
// marks or an observation).
export interface DemoPracticalRow {
  assignmentId: string;
  membershipId: string;
  evidence: string | null;
  submittedAt: string | null;
  late: boolean;
  // The concurrency token of the marks; every save, correction or observation raises it.
  generation: number;
  marks: Record<string, number | null>;
  observations: { note: string; createdAt: string; byMembershipId: string }[];
  correction: DemoPracticalCorrection | null;
}

export interface DemoPracticals {
  assignments: DemoPracticalAssignment[];
  rows: DemoPracticalRow[];
}

export function practicalsArea(world: DemoWorld): DemoPracticals {
  return world.area("practicals", () => ({ assignments: [], rows: [] }));
}

export function rowOf(
  area: DemoPracticals,
  assignmentId: string,
  membershipId: string,
): DemoPracticalRow | undefined {
  return area.rows.find((r) => r.assignmentId === assignmentId && r.membershipId === membershipId);
}

export function emptyRow(
  assignment: DemoPracticalAssignment,
  membershipId: string,
): DemoPracticalRow {
  return {
    assignmentId: assignment.id,
    membershipId,
    evidence: null,
    submittedAt: null,
    late: false,
    generation: 0,
    marks: Object.fromEntries(assignment.rubric.map((c) => [c.key, null])),
    observations: [],
    correction: null,
  };
}

// What the student sees: marks only once released, and only the criteria that were marked.
export function studentPractical(
  a: DemoPracticalAssignment,
  row: DemoPracticalRow | undefined,
): StudentPractical & { late: boolean } {
  const released = a.releasedAt !== null;
  const marked =
    released && row?.submittedAt
      ? Object.fromEntries(
          Object.entries(row.marks).filter((e): e is [string, number] => typeof e[1] === "number"),
        )
      : null;
  const hasMarks = marked !== null && Object.keys(marked).length > 0;
  return {
    id: a.id,
    title: a.title,
    instructions: a.instructions,
    closesAt: a.closesAt,
    rubric: a.rubric.map((c) => ({ ...c })),
    submittedAt: row?.submittedAt ?? null,
    late: row?.late ?? false,
    released,
    marks: hasMarks ? marked : null,
    awarded: hasMarks ? Object.values(marked).reduce((sum, n) => sum + n, 0) : null,
    max: hasMarks ? a.rubric.reduce((sum, c) => sum + c.max, 0) : null,
    correction: row?.correction
      ? { correctedAt: row.correction.correctedAt, reason: row.correction.reason }
      : null,
  };
}
