import type { ScreenTable } from "../core/frame/RouteScreen";
import { questionRouteScreens } from "./library/routes";

/** The teacher's screens by route name (the school admin's shared teaching screens too). */
export const teachingScreens: ScreenTable = {
  ...questionRouteScreens,
};
