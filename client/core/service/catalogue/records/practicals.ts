// A practical's rubric, as the student and the teacher both read it.

import { str, num, record } from "../../shape";

export interface RubricCriterion {
  key: string;
  label: string;
  max: number;
}

export const rubricCriterionShape = record<RubricCriterion>({
  key: str,
  label: str,
  max: num,
});
