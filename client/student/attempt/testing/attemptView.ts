import type { AttemptRecord, AttemptView } from "../../../core/service";
import type { Answer } from "../../../shared/model/types";

// An open class test's view for the session's pure steps: `size` items, the service's answers
// given by position, anything else of the record overridden.
export function attemptView(
  size: number,
  answers: Answer[] = [],
  record: Partial<AttemptRecord> = {},
): AttemptView {
  const attempt = {
    id: "att_1",
    purpose: "assignment",
    state: "in_progress",
    revision: 4,
    writerEpoch: 7,
    items: Array.from({ length: size }, () => ({})),
    answers: Array.from({ length: size }, (_, i) => answers[i] ?? null),
    choiceGroups: [],
    countMarked: [],
    ...record,
  } as unknown as AttemptRecord;
  return { attempt, questions: [], serverTime: "2026-01-01T09:00:00Z" };
}
