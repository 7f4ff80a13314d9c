import type { AppParts } from "../core/boot/appParts";
import { lazyView } from "../core/ui/lazyView";
import { studentDeviceRecords } from "../student/deviceRecords";
import { appRoutes } from "./routes";

/** What the roles bring to the core, composed once at the top of the app. */
export const appParts: AppParts = {
  routes: appRoutes,
  // Finishing a test before an update needs the player, which comes with the student's screens.
  FinishView: lazyView(() =>
    import("../student/player/FinishOpenAttempt").then((module) => module.FinishOpenAttempt),
  ),
  // Only students leave tests, answers and lab records on a device.
  device: studentDeviceRecords,
  // A student's class test goes on offline after a restart while the service is out of reach.
  offlineStart: (deps, signedIn) =>
    import("../student/offline/offlineStart").then((module) =>
      module.studentOfflineStart(deps, signedIn),
    ),
};
