import type { Answer } from "../../shared/model/types";
import { refusal, type DemoReply } from "../http";
import { saveResponses } from "./operations";
import type { AttemptRecords } from "./state";
import { isIndexIn } from "./state";

// What happens to an attempt beside the student's own device, for tests and seeds: the same
// student on another device, the teacher extending the time, the paper changing underneath.

export type ItemChange =
  | { kind: "remove"; index: number }
  | { kind: "move"; from: number; to: number }
  | { kind: "newVersion"; index: number };

export function otherDeviceTakeOver(records: AttemptRecords, attemptId: string): boolean {
  const a = records.attempts.get(attemptId);
  if (!a) return false;
  records.expireIfDue(a);
  if (a.record.state !== "in_progress") return false;
  a.record.writerEpoch += 1;
  return true;
}

// Saved with the current lease and revision, so it lands; the fault test's oracle sees only the
// student's own saves.
export function otherDeviceSave(
  records: AttemptRecords,
  attemptId: string,
  responses: { itemIndex: number; answer: Answer }[],
  selections?: { itemIndex: number; counted: boolean }[],
): DemoReply {
  const a = records.attempts.get(attemptId);
  if (!a) return refusal(404, "NOT_FOUND");
  const body: Record<string, unknown> = { expectedRevision: a.record.revision, responses };
  if (a.record.purpose === "assignment") body.writerEpoch = a.record.writerEpoch;
  if (selections) body.selections = selections;
  const hook = records.onSave;
  records.onSave = null;
  try {
    return saveResponses(records, records.seed.schoolId, attemptId, a.membershipId, body);
  } finally {
    records.onSave = hook;
  }
}

// The paper changes under an open attempt: a question is removed, moved, or replaced by a new
// version of it. Answers and count marks move with their questions; a removed question takes
// its answer with it and a new version starts unanswered. The revision moves on, so no save
// made before the change can land on the wrong question.
export function changeItems(
  records: AttemptRecords,
  attemptId: string,
  change: ItemChange,
): boolean {
  const a = records.attempts.get(attemptId);
  if (!a) return false;
  records.expireIfDue(a);
  const r = a.record;
  const n = r.items.length;
  if (r.state !== "in_progress") return false;
  let order = r.items.map((_, i) => i);
  if (change.kind === "remove") {
    if (!isIndexIn(change.index, n) || n < 2) return false;
    order = order.filter((i) => i !== change.index);
  } else if (change.kind === "move") {
    if (!isIndexIn(change.from, n) || !isIndexIn(change.to, n) || change.from === change.to)
      return false;
    order.splice(change.from, 1);
    order.splice(change.to, 0, change.from);
  } else if (!isIndexIn(change.index, n)) return false;
  const where = new Map(order.map((old, i) => [old, i]));
  const renumber = (indexes: readonly number[]) =>
    indexes.flatMap((i) => (where.has(i) ? [where.get(i)!] : [])).sort((x, y) => x - y);
  r.items = order.map((i) => r.items[i]!);
  r.answers = order.map((i) => r.answers[i] ?? null);
  a.questions = order.map((i) => a.questions[i]!);
  r.countMarked = renumber(r.countMarked);
  r.choiceGroups = r.choiceGroups.map((g) => ({ ...g, itemIndexes: renumber(g.itemIndexes) }));
  if (change.kind === "newVersion") {
    const item = r.items[change.index]!;
    r.items[change.index] = { ...item, versionId: `${item.versionId}.r${r.revision + 1}` };
    r.answers[change.index] = null;
    r.countMarked = r.countMarked.filter((i) => i !== change.index);
  }
  r.revision += 1;
  return true;
}

export function extend(records: AttemptRecords, attemptId: string, minutes: number): boolean {
  const a = records.attempts.get(attemptId);
  if (!a) return false;
  records.expireIfDue(a);
  if (a.record.state !== "in_progress" || a.record.expiresAt === null) return false;
  a.record.expiresAt = records.iso(Date.parse(a.record.expiresAt) + minutes * 60000);
  return true;
}
