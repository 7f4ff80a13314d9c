import type { GradingItem, GradingQueue, GradingRow } from "../../core/service/catalogue/teacher";

/** 32-bit FNV-1a over the UTF-16 code units of a text. */
export function fnv1a(text: string): number {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i += 1) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619);
  }
  return hash >>> 0;
}

export function isTeacherMarkable(item: GradingItem): boolean {
  return item.status !== "auto" && item.counted !== false;
}

// Only submitted work the grade run has covered is marked by hand; a row still being written,
// not started or marked on paper has no answers to show.
function markable(row: GradingRow): boolean {
  return (
    row.attemptId !== null &&
    row.generation !== null &&
    (row.status === "pending" || row.status === "graded")
  );
}

export interface QuestionChoice {
  index: number;
  max: number;
}

/** Every item index some student's answer needs a teacher for, in paper order. */
export function questionChoices(queue: GradingQueue): QuestionChoice[] {
  const found = new Map<number, number>();
  for (const row of queue.rows) {
    if (!markable(row)) continue;
    for (const item of row.items) {
      if (isTeacherMarkable(item) && !found.has(item.index)) found.set(item.index, item.max);
    }
  }
  return [...found].sort((a, b) => a[0] - b[0]).map(([index, max]) => ({ index, max }));
}

export interface AnswerToMark {
  row: GradingRow;
  item: GradingItem;
}

/**
 * The answers to one question with the names hidden, in an order every marker shares and that
 * differs from question to question.
 */
export function answersFor(queue: GradingQueue, index: number): AnswerToMark[] {
  return queue.rows
    .flatMap((row) => {
      const item = markable(row) ? row.items.find((i) => i.index === index) : undefined;
      return item && isTeacherMarkable(item)
        ? [{ row, item, hash: fnv1a(`${row.attemptId}:${index}`) }]
        : [];
    })
    .sort((a, b) => a.hash - b.hash || a.row.attemptId!.localeCompare(b.row.attemptId!))
    .map(({ row, item }) => ({ row, item }));
}

export function markedCount(answers: readonly AnswerToMark[]): number {
  return answers.filter((a) => a.item.status === "teacher").length;
}
