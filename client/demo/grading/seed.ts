import { assignmentsOf, entryOf } from "../assignments/state";
import { resultsOf } from "../results/state";
import type { DemoWorld } from "../world/world";
import { gradeItem, runGrading } from "./operations";
import { paperMaxOf, queueRow } from "./queue";

/**
 * Marking already done in the school when the demo starts, through the same operations the
 * teachers use: the closed databases test and the XI-B quick check are scored (one XI-B student
 * sat it on paper), and the XII revision test is half marked. The open class test 1 is left
 * for the teacher: one submitted attempt waits for its grade run, one is still being written.
 */
export function seedGrading(world: DemoWorld): void {
  const area = assignmentsOf(world);
  const results = resultsOf(world);
  const quick = entryOf(area, "asg_11b_db");
  if (quick) {
    const max = paperMaxOf(world, quick);
    results.setOffline(quick.record.id, "mem_stu_7", Math.round(max * 0.7), max);
    runGrading(world, quick);
  }
  const closed = entryOf(area, "asg_ct0");
  if (closed) runGrading(world, closed);

  const revision = entryOf(area, "asg_12a_rev");
  if (!revision) return;
  runGrading(world, revision);
  const row = queueRow(world, revision, "mem_stu_9");
  const written = row.items.find((i) => i.responseType === "short_answer" && i.counted);
  if (row.attemptId && written) {
    let left = Math.min(2, written.max);
    const criteria = written.criteria.map((c) => {
      const given = Math.min(left, c.max);
      left -= given;
      return { id: c.id, awarded: given };
    });
    gradeItem(world, revision, row.attemptId, {
      expectedGeneration: row.generation,
      itemIndex: written.index,
      awarded:
        criteria.length > 0
          ? criteria.reduce((s, c) => s + c.awarded, 0)
          : Math.min(2, written.max),
      feedback:
        "Good: you said the data stays on the server. Also say how the browser is matched to it " +
        "(the session cookie).",
      criteria,
    });
  }
}
