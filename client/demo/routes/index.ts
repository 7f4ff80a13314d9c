import { assignmentOperations } from "../assignments/routes";
import { formatOperations } from "../formats/routes";
import { paperOperations } from "../papers/routes";
import { bankOperations } from "../bank/routes";
import { gradingOperations } from "../grading/routes";
import { importOperations } from "../imports/routes";
import { journalOperations } from "../journals/routes";
import { practicalOperations } from "../practicals/routes";
import { videoOperations } from "../videos/routes";
import { classOperations } from "../classes/routes";
import { peopleOperations } from "../people/routes";
import { notificationOperations } from "./notifications";
import { practiceOperations } from "../practice/routes";
import { reportOperations } from "../reports/routes";
import { rehearsalOperations } from "../rehearsal/routes";
import { resultOperations } from "../results/routes";
import { schoolOperations } from "../school/routes";
import { yearOperations } from "../years/routes";
import type { DemoOperation, DemoOperations } from "./route";
import { sessionOperations } from "./session";

// Two areas answering one operation would make the answer depend on which registered last.
function register(areas: DemoOperations[]): DemoOperations {
  const all: Record<string, DemoOperation> = {};
  for (const area of areas) {
    for (const [name, run] of Object.entries(area)) {
      if (name in all) throw new Error(`the demo operation ${name} is registered twice`);
      all[name] = run;
    }
  }
  return all;
}

// Every area's operations by catalogue name, one line an area.
export const areaOperations: DemoOperations = register([
  sessionOperations,
  notificationOperations,
  peopleOperations,
  classOperations,
  schoolOperations,
  yearOperations,
  assignmentOperations,
  formatOperations,
  paperOperations,
  bankOperations,
  importOperations,
  practiceOperations,
  resultOperations,
  rehearsalOperations,
  journalOperations,
  practicalOperations,
  videoOperations,
  gradingOperations,
  reportOperations,
]);
