import type { ScreenTable } from "../../core/frame/RouteScreen";
import { AttemptGradingScreen } from "./AttemptGradingScreen";
import { ClassMarksScreen } from "./ClassMarksScreen";
import { GradingQueueScreen } from "./GradingQueueScreen";

/** Marking a class test, releasing its results and its class marks. */
export const gradingRouteScreens: ScreenTable = {
  grading: GradingQueueScreen,
  gradeAttempt: AttemptGradingScreen,
  classMarks: ClassMarksScreen,
};
