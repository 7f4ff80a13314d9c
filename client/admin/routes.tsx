import type { ScreenTable } from "../core/frame/RouteScreen";

/** The school admin's screens by route name. */
export const adminScreens: ScreenTable = {};
