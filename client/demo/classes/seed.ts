import type { Classroom } from "../../core/service/catalogue/records";
import type { DemoWorld } from "../world/world";

function section(
  id: string,
  academicYearId: string,
  name: string,
  standard: 11 | 12,
  medium: Classroom["medium"],
): Classroom {
  return { id, academicYearId, name, standard, medium, teacherMembershipIds: [] };
}

/**
 * The school's other sections: last year's classes (its year closed), next year's (planned,
 * no teachers yet) and a Marathi-medium XII section this year that still has no teacher.
 */
export function seedClasses(world: DemoWorld): void {
  world.data.classrooms.push(
    section("cls_12b", "ay_2026", "XII-B", 12, "mr"),
    section("cls_2025_11a", "ay_2025", "XI-A", 11, "en"),
    section("cls_2025_12a", "ay_2025", "XII-A", 12, "en"),
    section("cls_2027_11a", "ay_2027", "XI-A", 11, "en"),
    section("cls_2027_12a", "ay_2027", "XII-A", 12, "en"),
  );
}
