import type { ScreenTable } from "../../core/frame/RouteScreen";
import { PracticalReviewScreen } from "./PracticalReviewScreen";
import { PracticalsScreen } from "./PracticalsScreen";

/** The teacher's practicals and the review of one of them. */
export const practicalRouteScreens: ScreenTable = {
  practicals: PracticalsScreen,
  practical: PracticalReviewScreen,
};
