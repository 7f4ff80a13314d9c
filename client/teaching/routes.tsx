import type { ScreenTable } from "../core/frame/RouteScreen";
import { assignmentRouteScreens } from "./assignments/routes";
import { paperRouteScreens } from "./papers/routes";
import { TeacherHome } from "./home/TeacherHome";
import { questionRouteScreens } from "./library/routes";

/** The teacher's screens by route name (the school admin's shared teaching screens too). */
export const teachingScreens: ScreenTable = {
  home: TeacherHome,
  ...assignmentRouteScreens,
  ...questionRouteScreens,
  ...paperRouteScreens,
};
