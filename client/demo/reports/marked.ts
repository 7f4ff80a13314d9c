import type { Id } from "../../core/service/catalogue/records";
import { assignmentsOf } from "../assignments/state";
import { bankOf } from "../bank/read";
import { queueOf, releasedAtOf } from "../grading/queue";
import { paperOf, papersOf } from "../papers/state";
import type { DemoWorld } from "../world/world";
import type { MarkedTest } from "./heatmap";

/**
 * The class's published tests with what the grading queue holds now: every counted answer of a
 * closed attempt, scored or still waiting for the grade run or a teacher. Marks entered from paper
 * have no questions, and answers still being written stay with the student, so neither counts.
 */
export function markedTestsOf(world: DemoWorld, classroomId: Id): MarkedTest[] {
  const bank = bankOf(world);
  const papers = papersOf(world);
  return assignmentsOf(world)
    .entries.filter((e) => e.record.classroomId === classroomId && e.record.state === "published")
    .sort((a, b) => Date.parse(a.record.closesAt) - Date.parse(b.record.closesAt))
    .map((entry) => {
      const paper = paperOf(papers, entry.record.paperId);
      const queue = queueOf(world, entry);
      return {
        assignmentId: entry.record.id,
        title: entry.record.title,
        closesAt: entry.record.closesAt,
        released: releasedAtOf(world, entry.record.id) !== null,
        paper: (paper?.summary.items ?? []).map((item) => ({
          chapterKey: item.chapterKey,
          outcomeKeys: bank.version(item.versionId)?.outcomeKeys ?? [],
          questionId: item.questionId,
        })),
        students: queue.rows
          .filter((r) => r.attemptId !== null && r.status !== "in_progress")
          .map((r) => ({
            membershipId: r.membershipId,
            items: r.items
              .filter((i) => i.counted !== false)
              .map((i) => ({
                index: i.index,
                scored: i.status !== "pending",
                awarded: i.awarded ?? 0,
                max: i.max,
              })),
          })),
      };
    });
}
