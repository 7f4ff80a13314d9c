import type { ScreenTable } from "../../core/frame/RouteScreen";
import { HeatmapScreen } from "./HeatmapScreen";

/** How the teacher's classes are doing. */
export const reportRouteScreens: ScreenTable = {
  heatmap: HeatmapScreen,
};
