import type { AcademicYear } from "../../core/service/catalogue/records";
import type { DemoWorld } from "../world/world";

/** Next year, planned: the one the school rolls its students into. */
export function seedYears(world: DemoWorld): void {
  const planned: AcademicYear = {
    id: "ay_2027",
    label: "2027-28",
    startsOn: "2027-06-14",
    endsOn: "2028-04-29",
    status: "planned",
  };
  const years = world.data.academicYears;
  if (!years.some((year) => year.id === planned.id)) years.push(planned);
}
