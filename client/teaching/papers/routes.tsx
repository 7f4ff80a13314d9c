import type { ScreenTable } from "../../core/frame/RouteScreen";
import { FormatScreen } from "../formats/FormatScreen";
import { PapersScreen } from "./PapersScreen";

/** Papers, and the board formats they are built from. */
export const paperRouteScreens: ScreenTable = {
  papers: PapersScreen,
  format: FormatScreen,
};
