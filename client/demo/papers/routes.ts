import type { DemoOperations } from "../routes/route";
import { createPaper, list, publishPaper, read } from "./operations";

export const paperOperations: DemoOperations = {
  "teacher.papers": list,
  "teacherAuthoring.createPaper": createPaper,
  "teacherAuthoring.paper": read,
  "teacherAuthoring.publishPaper": publishPaper,
};
