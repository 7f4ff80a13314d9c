import type { ScreenTable } from "../../core/frame/RouteScreen";
import { ClassTestsScreen } from "./ClassTestsScreen";
import { LedgerScreen } from "./LedgerScreen";

/** Class tests and their attempt ledger. */
export const assignmentRouteScreens: ScreenTable = {
  tests: ClassTestsScreen,
  ledger: LedgerScreen,
};
