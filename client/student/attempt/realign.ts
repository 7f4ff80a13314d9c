import { answersEqual } from "../../shared/model/answers";
import type { AttemptView } from "../../core/service";
import type { ConflictSet } from "../sync/conflicts";
import type { IndexMap } from "../sync/paperMap";
import { mapItems, remapIndexes, remapKeys, remapQueue, sameQuestionAt } from "../sync/paperMap";
import type { Held } from "./held";
import { adopt } from "./held";

// A view read while the attempt is open may carry a changed paper. Before it is compared with
// what the device holds, everything kept by position moves to where its question now is; the
// view the device had becomes, position by position, the base the comparison starts from.
// Answers to questions that are gone join the notice of answers that could not be kept. Null
// when the paper did not move; the map moves the session's log of sends the same way.
export function realigned(h: Held, next: AttemptView): { held: Held; map: IndexMap } | null {
  const old = h.view;
  const map = mapItems(old.attempt.items, next.attempt.items);
  if (!map) return null;
  const remapped = remapQueue(h.queue, map);
  const lost = new Map(remapped.lost.map((a) => [a.itemIndex, a.answer]));
  for (const [i, draft] of remapKeys(h.heldDrafts, map).lost) lost.set(i, draft);
  const notKept = [...h.notKept];
  for (const [i, answer] of lost) {
    if (notKept.some((n) => n.question === old.questions[i] && answersEqual(n.answer, answer)))
      continue;
    notKept.push({
      itemIndex: sameQuestionAt(old.attempt.items[i]?.questionId, next.attempt.items),
      question: old.questions[i] ?? null,
      answer,
    });
  }

  const n = next.attempt.items.length;
  const placed = new Set(map.filter((j): j is number => j !== null));
  const base = next.attempt.items.map((_, j) => next.attempt.answers[j] ?? null);
  map.forEach((j, i) => {
    if (j !== null) base[j] = old.attempt.answers[i] ?? null;
  });
  const marked = new Set(remapIndexes(old.attempt.countMarked, map));
  for (const j of next.attempt.countMarked) if (j < n && !placed.has(j)) marked.add(j);
  const view: AttemptView = {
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
  const moved: Held = {
    ...h,
    view,
    queue: remapped.queue,
    typing: remapKeys(h.typing, map).kept,
    heldDrafts: remapKeys(h.heldDrafts, map).kept,
    refusalCodes: remapKeys(h.refusalCodes, map).kept,
    notKept,
    conflicts: remapConflicts(h.conflicts, map),
  };
  return { held: adopt(moved, view, old.attempt.writerEpoch), map };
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
