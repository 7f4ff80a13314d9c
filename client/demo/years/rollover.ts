import type { AcademicYear, Classroom } from "../../core/service/catalogue/records";
import type {
  RolloverAction,
  RolloverOpenWork,
  RolloverPlan,
  RolloverPreview,
  RolloverResult,
  RolloverRow,
} from "../../core/service/catalogue/workspace";
import { digest, stableJson } from "../bank/hash";
import { ROLL_MAX, rollsHeldIn } from "../classes/state";
import { isRecord, refusal, type DemoReply } from "../http";
import type { DemoMembership } from "../world/types";
import type { DemoWorld } from "../world/world";
import { yearsOf } from "./state";

interface Checked {
  plan: RolloverPlan;
  from: AcademicYear;
  to: AcademicYear;
  targets: Map<string, Classroom>;
}

interface Move {
  membership: DemoMembership;
  fromClassroomId: string;
  toClassroomId: string | null;
  // The roll number the student holds in the new class.
  rollNumber: number | null;
}

const LEVEL = { 11: "XI", 12: "XII" } as const;

function year(world: DemoWorld, id: unknown): AcademicYear | undefined {
  return world.data.academicYears.find((y) => y.id === id);
}

function classroom(world: DemoWorld, id: unknown): Classroom | undefined {
  return world.data.classrooms.find((c) => c.id === id);
}

// A section's name usually starts with its level ("XII-A"); one that does not ("Science") gets it.
function classLabel(room: Classroom): string {
  const level = LEVEL[room.standard];
  return new RegExp(`^${level}(?![A-Z])`, "i").test(room.name)
    ? room.name
    : `${level} ${room.name}`;
}

/** The plan as sent, checked against the school; a refusal when it cannot be read. */
export function checkPlan(world: DemoWorld, body: unknown): Checked | DemoReply {
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["fromYearId", "toYearId"]);
  const from = year(world, body.fromYearId);
  const to = year(world, body.toYearId);
  const bad: string[] = [];
  if (!from) bad.push("fromYearId");
  // The new year must begin after the one being left.
  if (!to || (from && to.startsOn <= from.startsOn)) bad.push("toYearId");
  const mappings = Array.isArray(body.mappings) ? body.mappings : null;
  const targets = new Map<string, Classroom>();
  const readable =
    mappings !== null &&
    mappings.every((m) => {
      if (!isRecord(m)) return false;
      const source = classroom(world, m.fromClassroomId);
      const target = classroom(world, m.toClassroomId);
      if (!source || !target || targets.has(source.id)) return false;
      if (source.academicYearId !== from?.id || target.academicYearId !== to?.id) return false;
      targets.set(source.id, target);
      return true;
    });
  if (!readable) bad.push("mappings");
  // The client sends no exceptions; the demo takes none.
  if (!Array.isArray(body.exceptions) || body.exceptions.length > 0) bad.push("exceptions");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  const plan: RolloverPlan = {
    fromYearId: from!.id,
    toYearId: to!.id,
    mappings: [...targets].map(([fromClassroomId, target]) => ({
      fromClassroomId,
      toClassroomId: target.id,
    })),
    exceptions: [],
  };
  return { plan, from: from!, to: to!, targets };
}

function actionOf(source: Classroom, target: Classroom | undefined): RolloverAction {
  if (!target) return source.standard === 12 ? "graduate" : "leave";
  return target.standard > source.standard ? "promote" : "repeat";
}

function moves(world: DemoWorld, checked: Checked): Move[] {
  const fromClasses = world.data.classrooms.filter((c) => c.academicYearId === checked.from.id);
  const result: Move[] = [];
  for (const source of fromClasses) {
    const students = world.data.memberships
      .filter(
        (m) =>
          m.role === "student" &&
          m.status !== "deactivated" &&
          m.classroomIds.find((id) => fromClasses.some((c) => c.id === id)) === source.id,
      )
      .sort((a, b) => (a.rollNumber ?? 0) - (b.rollNumber ?? 0));
    for (const membership of students) {
      const target = checked.targets.get(source.id);
      result.push({
        membership,
        fromClassroomId: source.id,
        toClassroomId: target?.id ?? null,
        rollNumber: membership.rollNumber,
      });
    }
  }
  return result;
}

/**
 * Gives each student arriving in a class where their roll number is already held the next number
 * after the highest one there, so merged sections never share a roll number. Those already in the
 * class, and the first arrival with a number, keep theirs. A class that runs out of numbers is a
 * conflict.
 */
function renumber(world: DemoWorld, checked: Checked, planned: Move[]): string[] {
  const moving = new Set(planned.map((move) => move.membership));
  const taken = new Map<string, Set<number>>();
  const takenIn = (classroomId: string) => {
    let rolls = taken.get(classroomId);
    if (!rolls) {
      rolls = rollsHeldIn(world, classroomId, moving);
      taken.set(classroomId, rolls);
    }
    return rolls;
  };
  const full = new Set<string>();
  for (const move of planned) {
    if (move.toClassroomId === null || move.rollNumber === null) continue;
    const rolls = takenIn(move.toClassroomId);
    if (rolls.has(move.rollNumber)) {
      const next = Math.max(...rolls) + 1;
      if (next > ROLL_MAX) {
        full.add(move.toClassroomId);
        continue;
      }
      move.rollNumber = next;
    }
    rolls.add(move.rollNumber);
  }
  return [...full].map((id) => {
    const room = classroom(world, id)!;
    return `${classLabel(room)} has no free roll number left (1 to ${ROLL_MAX})`;
  });
}

function conflictsOf(world: DemoWorld, checked: Checked, planned: Move[]): string[] {
  const conflicts: string[] = [];
  for (const [sourceId, target] of checked.targets) {
    const source = classroom(world, sourceId)!;
    if (target.standard < source.standard)
      conflicts.push(`${classLabel(source)} cannot go down to ${classLabel(target)}`);
  }
  for (const move of planned) {
    const elsewhere = move.membership.classroomIds
      .map((id) => classroom(world, id))
      .find((c) => c?.academicYearId === checked.to.id && c.id !== move.toClassroomId);
    if (elsewhere)
      conflicts.push(
        `${world.accountOf(move.membership).displayName} is already in ${classLabel(elsewhere)} (${checked.to.label})`,
      );
  }
  return conflicts;
}

/** What the plan does now: the rows, the conflicts and the hash that ties both to this moment. */
export function previewOf(world: DemoWorld, checked: Checked): RolloverPreview & { moves: Move[] } {
  const planned = moves(world, checked);
  const full = renumber(world, checked, planned);
  const rows: RolloverRow[] = planned.map((move) => {
    const row: RolloverRow = {
      membershipId: move.membership.membershipId,
      displayName: world.accountOf(move.membership).displayName,
      action: actionOf(
        classroom(world, move.fromClassroomId)!,
        checked.targets.get(move.fromClassroomId),
      ),
    };
    if (move.toClassroomId === null) return row;
    row.rollNumber = move.rollNumber;
    if (move.rollNumber !== move.membership.rollNumber)
      row.renumberedFrom = move.membership.rollNumber;
    return row;
  });
  const conflicts = [...conflictsOf(world, checked, planned), ...full];
  const snapshot = planned.map((m) => [m.membership.membershipId, m.membership.classroomIds]);
  const planHash = `rh_${digest(stableJson({ plan: checked.plan, rows, conflicts, snapshot }))}`;
  return { planHash, rows, conflicts, moves: planned };
}

/** Refusals that do not depend on the students: a closed year on either side. */
export function yearRefusal(checked: Checked): DemoReply | null {
  if (checked.from.status === "closed" || checked.to.status === "closed")
    return refusal(409, "ACADEMIC_YEAR_CLOSED");
  return null;
}

/** What the year being left still holds open, for the preview to show and the commit to refuse. */
export function openWorkOf(world: DemoWorld, checked: Checked): RolloverOpenWork[] {
  return yearsOf(world).openWork(world, checked.from);
}

export function fingerprintOf(plan: RolloverPlan): string {
  return stableJson(plan);
}

/**
 * Moves every student of the plan: the new class is added with the roll number the preview gave,
 * the old one left (it keeps its attempts, marks and journals). Students with no new class leave
 * the old one and the school: their membership ends, so they no longer count as active. Rolling out of
 * the current year into a planned one makes the new year current and closes the old.
 */
export function applyRollover(
  world: DemoWorld,
  checked: Checked,
  preview: ReturnType<typeof previewOf>,
  id: string,
): RolloverResult {
  let enrolled = 0;
  const left = yearsOf(world).left;
  for (const move of preview.moves) {
    const m = move.membership;
    left.set(m.membershipId, [...(left.get(m.membershipId) ?? []), move.fromClassroomId]);
    const kept = m.classroomIds.filter((c) => c !== move.fromClassroomId);
    if (move.toClassroomId !== null && !kept.includes(move.toClassroomId)) {
      kept.push(move.toClassroomId);
      enrolled += 1;
    }
    if (move.toClassroomId === null) {
      m.status = "deactivated";
      m.deactivatedBy = "school";
    }
    m.rollNumber = move.rollNumber;
    m.classroomIds = kept;
    m.revision += 1;
  }
  if (checked.from.status === "current" && checked.to.status === "planned") {
    checked.from.status = "closed";
    checked.to.status = "current";
    world.data.profile.currentAcademicYearId = checked.to.id;
    world.data.profile.academicYear = { id: checked.to.id, label: checked.to.label };
  }
  return {
    id,
    ...checked.plan,
    planHash: preview.planHash,
    rows: preview.rows,
    enrolled,
    committedAt: world.iso(),
  };
}
