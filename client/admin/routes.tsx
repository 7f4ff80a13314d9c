import type { ScreenTable } from "../core/frame/RouteScreen";
import { AssessmentsScreen } from "./assessments/AssessmentsScreen";

/** The school admin's screens by route name. */
export const adminScreens: ScreenTable = {
  assessments: AssessmentsScreen,
};
