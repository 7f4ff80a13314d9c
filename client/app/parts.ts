import type { AppParts } from "../core/boot/appParts";
import { studentDeviceRecords } from "../student/deviceRecords";
import { FinishOpenAttempt } from "../student/routes";
import { appRoutes } from "./routes";

/** What the roles bring to the core, composed once at the top of the app. */
export const appParts: AppParts = {
  routes: appRoutes,
  FinishView: FinishOpenAttempt,
  // Only students leave tests, answers and lab records on a device.
  device: studentDeviceRecords,
};
