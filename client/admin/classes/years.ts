import type { AcademicYear, Classroom } from "../../core/service/catalogue/records";

/** The year that receives new sections; null when none is current. */
export function currentYearOf(years: readonly AcademicYear[]): AcademicYear | null {
  return years.find((year) => year.status === "current") ?? null;
}

/** The current year's sections; none when no year is current. */
export function currentClasses(
  classrooms: readonly Classroom[],
  years: readonly AcademicYear[],
): Classroom[] {
  const year = currentYearOf(years);
  return year === null ? [] : classrooms.filter((room) => room.academicYearId === year.id);
}

/** How many students sit in each class, counting every class a student belongs to. */
export function studentCounts(students: readonly { classroomIds: readonly string[] }[]) {
  const counts = new Map<string, number>();
  for (const student of students) {
    for (const id of new Set(student.classroomIds)) counts.set(id, (counts.get(id) ?? 0) + 1);
  }
  return counts;
}

export const LEVEL_LABEL: Record<11 | 12, string> = { 11: "XI", 12: "XII" };
