import type { AppDeps } from "../core/boot/appDeps";
import type { ScreenTable } from "../core/frame/RouteScreen";
import { classTestsRouteScreens } from "./classTests/routes";
import { createLabMonitor } from "./integrity/monitor";
import { journalRouteScreens } from "./journal/routes";
import { playerRouteScreens } from "./player/routes";
import { practicalsRouteScreens } from "./practicals/routes";

export { FinishOpenAttempt } from "./player/FinishOpenAttempt";

/** The student's screens by route name. */
export const studentScreens: ScreenTable = {
  ...classTestsRouteScreens,
  ...journalRouteScreens,
  ...practicalsRouteScreens,
  ...playerRouteScreens({ labMonitor: (deps: AppDeps) => createLabMonitor(deps) }),
};
