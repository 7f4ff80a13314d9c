import type { RouteRegistry } from "../core/frame/registry";
import { notificationsRoute } from "../core/notifications/routes";
import { helpRoute, settingsRoute, whatsNewRoute } from "../core/settings/routes";
import { adminRoutes } from "../admin/registry";
import { studentRoutes } from "../student/registry";
import { galleryRoute, teachingRoutes } from "../teaching/registry";

// What every role has after its own destinations.
const shared = [notificationsRoute, settingsRoute, helpRoute, whatsNewRoute];

/** Every role's destinations; the teaching and administration screens load on first use. */
export const appRoutes: RouteRegistry = {
  student: [...studentRoutes, ...shared],
  teacher: [...teachingRoutes, ...shared],
  school_admin: [...adminRoutes({ gallery: galleryRoute }), ...shared],
};
