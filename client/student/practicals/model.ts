import { MAX_EVIDENCE, type StudentPractical } from "../../core/service/catalogue/student";
import { characters } from "../journal/model";

export { MAX_EVIDENCE };

/** One practical, as the catalogue reads it. */
export type Practical = StudentPractical;

export function canSubmit(evidence: string): boolean {
  return evidence.trim() !== "" && characters(evidence) <= MAX_EVIDENCE;
}
