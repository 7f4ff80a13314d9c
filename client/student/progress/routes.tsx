import type { ScreenProps, ScreenTable } from "../../core/frame/RouteScreen";
import { ProgressScreen } from "./ProgressScreen";

function ProgressRoute({ navigate }: ScreenProps) {
  return <ProgressScreen navigate={navigate} />;
}

/** The `results` route ("Progress") for the frame's student table. */
export const progressRouteScreens: ScreenTable = { results: ProgressRoute };
