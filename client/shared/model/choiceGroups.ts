import type { ChoiceGroup } from "./types";

export type MarkedSetProblem = "not_in_group" | "too_many";

export function groupOfItem(
  groups: readonly ChoiceGroup[],
  index: number,
): ChoiceGroup | undefined {
  return groups.find((g) => g.itemIndexes.includes(index));
}

export function chosenCount(group: ChoiceGroup, marked: ReadonlySet<number>): number {
  return group.itemIndexes.filter((i) => marked.has(i)).length;
}

export function checkMarkedSet(
  groups: readonly ChoiceGroup[],
  marked: Iterable<number>,
): MarkedSetProblem | null {
  const set = new Set(marked);
  for (const index of set) {
    if (!groupOfItem(groups, index)) return "not_in_group";
  }
  return groups.some((g) => chosenCount(g, set) > g.counted) ? "too_many" : null;
}

// Which items count: per group the marked ones first, then the answered, then the rest, each in
// question order; the first `counted` of that order count. Items outside every group always count.
export function countedFlags(
  groups: readonly ChoiceGroup[],
  itemCount: number,
  isAnswered: (index: number) => boolean,
  marked: Iterable<number>,
): boolean[] {
  const set = new Set(marked);
  const flags = new Array<boolean>(itemCount).fill(true);
  for (const group of groups) {
    const items = group.itemIndexes;
    const order = [
      ...items.filter((i) => set.has(i)),
      ...items.filter((i) => !set.has(i) && isAnswered(i)),
      ...items.filter((i) => !set.has(i) && !isAnswered(i)),
    ];
    order.forEach((index, position) => {
      if (index >= 0 && index < itemCount) flags[index] = position < group.counted;
    });
  }
  return flags;
}
