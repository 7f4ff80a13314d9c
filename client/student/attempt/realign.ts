import { answersEqual } from "../../shared/model/answers";
import type { AttemptView } from "../../core/service";
import type { ConflictSet } from "../sync/conflicts";
import type { IndexMap } from "../sync/paperMap";
import { mapItems, remapIndexes, remapKeys, remapQueue, sameQuestionAt } from "../sync/paperMap";
import type { SessionCore } from "./core";

// A view read while the attempt is open may carry a changed paper. Before it is compared with
// what the device holds, everything kept by position moves to where its question now is; the
// view the device had becomes, position by position, the base the comparison starts from.
// Answers to questions that are gone join the notice of answers that could not be kept.
export function realign(s: SessionCore, next: AttemptView): boolean {
  const old = s.view;
  const map = mapItems(old.attempt.items, next.attempt.items);
  if (!map) return false;
  s.generation += 1;
  const remapped = remapQueue(s.queue, map);
  const lost = new Map(remapped.lost.map((a) => [a.itemIndex, a.answer]));
  for (const [i, draft] of remapKeys(s.heldDrafts, map).lost) lost.set(i, draft);
  for (const [i, answer] of lost) {
    if (s.notKept.some((n) => n.question === old.questions[i] && answersEqual(n.answer, answer)))
      continue;
    s.notKept.push({
      itemIndex: sameQuestionAt(old.attempt.items[i]?.questionId, next.attempt.items),
      question: old.questions[i] ?? null,
      answer,
    });
  }
  s.queue = remapped.queue;
  replace(s.typing, remapKeys(s.typing, map).kept);
  replace(s.heldDrafts, remapKeys(s.heldDrafts, map).kept);
  replace(s.refusalCodes, remapKeys(s.refusalCodes, map).kept);
  s.sent.remap(map);
  s.conflicts = remapConflicts(s.conflicts, map);

  const n = next.attempt.items.length;
  const placed = new Set(map.filter((j): j is number => j !== null));
  const base = next.attempt.items.map((_, j) => next.attempt.answers[j] ?? null);
  map.forEach((j, i) => {
    if (j !== null) base[j] = old.attempt.answers[i] ?? null;
  });
  const marked = new Set(remapIndexes(old.attempt.countMarked, map));
  for (const j of next.attempt.countMarked) if (j < n && !placed.has(j)) marked.add(j);
  s.view = {
    ...old,
    questions: next.questions,
    attempt: {
      ...old.attempt,
      items: next.attempt.items,
      choiceGroups: next.attempt.choiceGroups,
      answers: base,
      countMarked: [...marked].sort((a, b) => a - b),
    },
  };
  s.adopt(s.view, old.attempt.writerEpoch);
  s.copyStale = true;
  return true;
}

function replace<T>(target: Map<number, T>, values: Map<number, T>): void {
  target.clear();
  for (const [k, v] of values) target.set(k, v);
}

function remapConflicts(conflicts: ConflictSet | null, map: IndexMap): ConflictSet | null {
  if (!conflicts) return null;
  const answers = conflicts.answers.flatMap((c) => {
    const j = map[c.itemIndex];
    return j === undefined || j === null ? [] : [{ ...c, itemIndex: j }];
  });
  // A choice between marks of a group that lost a question no longer means what it did.
  const selections = conflicts.selections.flatMap((c) =>
    c.itemIndexes.every((i) => (map[i] ?? null) !== null)
      ? [
          {
            ...c,
            itemIndexes: remapIndexes(c.itemIndexes, map),
            deviceMarked: remapIndexes(c.deviceMarked, map),
            serverMarked: remapIndexes(c.serverMarked, map),
          },
        ]
      : [],
  );
  return answers.length === 0 && selections.length === 0 ? null : { answers, selections };
}
