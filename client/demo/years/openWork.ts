import type { AcademicYear } from "../../core/service/catalogue/records";
import type { RolloverOpenWork } from "../../core/service/catalogue/workspace";
import { assignmentsOf, closesAtFor } from "../assignments/state";
import { resultsOf } from "../results/state";
import type { DemoWorld } from "../world/world";

/**
 * What the year still holds open: class tests of its classes that some student may still start
 * or is still writing (scheduled ones too), and class tests whose results some student who sat
 * them has not been released yet. A student who missed a test has nothing waiting.
 */
export function openWorkIn(world: DemoWorld, year: AcademicYear): RolloverOpenWork[] {
  const classes = new Set(
    world.data.classrooms.filter((c) => c.academicYearId === year.id).map((c) => c.id),
  );
  const now = world.attempts.serverNow();
  const work: RolloverOpenWork[] = [];
  const open = new Set<string>();
  for (const entry of assignmentsOf(world).entries) {
    const { record } = entry;
    if (record.state !== "published" || !classes.has(record.classroomId)) continue;
    const closes = Math.max(
      Date.parse(record.closesAt),
      ...record.recipients.map((r) => closesAtFor(entry, r.membershipId)),
    );
    if (now >= closes) continue;
    open.add(record.id);
    work.push({
      kind: "open_test",
      classroomId: record.classroomId,
      title: record.title,
      students: 0,
    });
  }

  const waiting = new Map<string, RolloverOpenWork>();
  const results = resultsOf(world);
  for (const m of world.data.memberships) {
    if (m.role !== "student" || m.status === "deactivated") continue;
    const classroomId = m.classroomIds.find((id) => classes.has(id));
    if (classroomId === undefined) continue;
    for (const result of results.listFor(m.membershipId)) {
      if (result.released || result.missed || open.has(result.assignmentId)) continue;
      const found = waiting.get(result.assignmentId);
      if (found) found.students += 1;
      else
        waiting.set(result.assignmentId, {
          kind: "unreleased_results",
          classroomId,
          title: result.title,
          students: 1,
        });
    }
  }
  return [...work, ...waiting.values()];
}
