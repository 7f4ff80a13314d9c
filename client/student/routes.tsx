import type { AppDeps } from "../core/boot/appDeps";
import type { ScreenTable } from "../core/frame/RouteScreen";
import { classTestsRouteScreens } from "./classTests/routes";
import { homeRouteScreens } from "./home/routes";
import { createLabMonitor } from "./integrity/monitor";
import { journalRouteScreens } from "./journal/routes";
import { playerRouteScreens } from "./player/routes";
import { practicalsRouteScreens } from "./practicals/routes";
import { videosRouteScreens } from "./videos/routes";

export { FinishOpenAttempt } from "./player/FinishOpenAttempt";

/** The student's screens by route name. */
export const studentScreens: ScreenTable = {
  ...homeRouteScreens,
  ...classTestsRouteScreens,
  ...journalRouteScreens,
  ...practicalsRouteScreens,
  ...videosRouteScreens,
  ...playerRouteScreens({ labMonitor: (deps: AppDeps) => createLabMonitor(deps) }),
};
