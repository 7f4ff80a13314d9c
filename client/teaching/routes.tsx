import type { ScreenTable } from "../core/frame/RouteScreen";
import { assignmentRouteScreens } from "./assignments/routes";
import { gradingRouteScreens } from "./grading/routes";
import { TeacherHome } from "./home/TeacherHome";
import { journalRouteScreens } from "./journals/routes";
import { practicalRouteScreens } from "./practicals/routes";

/** The teacher's screens by route name (the school admin's shared teaching screens too). */
export const teachingScreens: ScreenTable = {
  home: TeacherHome,
  ...assignmentRouteScreens,
  ...gradingRouteScreens,
  ...practicalRouteScreens,
  ...journalRouteScreens,
};
