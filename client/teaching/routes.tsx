import type { ScreenTable } from "../core/frame/RouteScreen";
import { assignmentRouteScreens } from "./assignments/routes";
import { galleryRouteScreens } from "./gallery/routes";
import { gradingRouteScreens } from "./grading/routes";
import { TeacherHome } from "./home/TeacherHome";
import { journalRouteScreens } from "./journals/routes";
import { questionRouteScreens } from "./library/routes";
import { reportRouteScreens } from "./reports/routes";
import { paperRouteScreens } from "./papers/routes";
import { practicalRouteScreens } from "./practicals/routes";

/** The teacher's screens by route name (the school admin's shared teaching screens too). */
export const teachingScreens: ScreenTable = {
  home: TeacherHome,
  ...assignmentRouteScreens,
  ...questionRouteScreens,
  ...paperRouteScreens,
  ...gradingRouteScreens,
  ...practicalRouteScreens,
  ...journalRouteScreens,
  ...reportRouteScreens,
  ...galleryRouteScreens,
};
