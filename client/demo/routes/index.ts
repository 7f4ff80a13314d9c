import { assignmentRoutes } from "../assignments/routes";
import { formatRoutes } from "../formats/routes";
import { paperRoutes } from "../papers/routes";
import { notificationRoutes } from "./notifications";
import type { Route } from "./route";
import { schoolRoutes } from "./school";
import { sessionRoutes } from "./session";

// Every area's operations, one line an area; the first route that matches answers.
export const areaRoutes: Route[] = [
  ...sessionRoutes,
  ...notificationRoutes,
  ...schoolRoutes,
  ...assignmentRoutes,
  ...formatRoutes,
  ...paperRoutes,
];
