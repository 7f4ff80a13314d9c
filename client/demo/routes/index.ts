import { assignmentRoutes } from "../assignments/routes";
import { formatRoutes } from "../formats/routes";
import { paperRoutes } from "../papers/routes";
import { bankRoutes } from "../bank/routes";
import { gradingRoutes } from "../grading/routes";
import { importRoutes } from "../imports/routes";
import { journalRoutes } from "../journals/routes";
import { practicalRoutes } from "../practicals/routes";
import { videoRoutes } from "../videos/routes";
import { galleryRoutes } from "../videos/gallery";
import { classRoutes } from "../classes/routes";
import { peopleRoutes } from "../people/routes";
import { notificationRoutes } from "./notifications";
import { practiceRoutes } from "../practice/routes";
import { reportRoutes } from "../reports/routes";
import { resultRoutes } from "../results/routes";
import { schoolRoutes } from "../school/routes";
import { yearRoutes } from "../years/routes";
import type { Route } from "./route";
import { sessionRoutes } from "./session";

// Every area's operations, one line an area; the first route that matches answers.
export const areaRoutes: Route[] = [
  ...sessionRoutes,
  ...notificationRoutes,
  ...peopleRoutes,
  ...classRoutes,
  ...schoolRoutes,
  ...yearRoutes,
  ...assignmentRoutes,
  ...formatRoutes,
  ...paperRoutes,
  ...bankRoutes,
  ...importRoutes,
  ...practiceRoutes,
  ...resultRoutes,
  ...journalRoutes,
  ...practicalRoutes,
  ...videoRoutes,
  ...galleryRoutes,
  ...gradingRoutes,
  ...reportRoutes,
];
