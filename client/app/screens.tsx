import type { ScreenRegistry, ScreenTable } from "../core/frame/RouteScreen";
import { routeNamesOf } from "../core/frame/routes";
import type { Role } from "../core/frame/member";
import { announceRouteScreens, notificationsRouteScreens } from "../core/notifications/routes";
import { settingsRouteScreens } from "../core/settings/routes";
import { studentScreens } from "../student/routes";
import { lazyScreens } from "./lazyScreens";

const sharedScreens: ScreenTable = { ...settingsRouteScreens, ...notificationsRouteScreens };

// A role's own route names: the shared screens are never shadowed by a role's table.
function ownNames(role: Role): string[] {
  return [...routeNamesOf(role)].filter((name) => !(name in sharedScreens));
}

/** Every role's screens; teaching and administration load on first use. */
export const appScreens: ScreenRegistry = {
  all: sharedScreens,
  student: studentScreens,
  teacher: {
    ...lazyScreens(ownNames("teacher"), () =>
      import("../teaching/routes").then((m) => m.teachingScreens),
    ),
    ...announceRouteScreens,
  },
  school_admin: {
    ...lazyScreens(ownNames("school_admin"), () =>
      Promise.all([import("../admin/routes"), import("../teaching/routes")]).then(
        ([admin, teaching]) => ({ ...teaching.teachingScreens, ...admin.adminScreens }),
      ),
    ),
    ...announceRouteScreens,
  },
};
