import type { DemoOperations } from "../routes/route";
import { myPracticals, submit } from "./operations";

export const practicalOperations: DemoOperations = {
  "student.practicals": myPracticals,
  "student.submitPractical": submit,
};
