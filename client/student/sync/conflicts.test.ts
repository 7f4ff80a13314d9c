import type { AttemptRecord } from "../../core/service";
import { detectConflicts } from "./conflicts";
import { newQueue, stageMark } from "./queue";

// Items 5 and 6 form one choice group; another device ticked 5 after this device ticked 6 and
// before this device read the base it now compares with; the service refused the tick of 6.
function server(counted: number): AttemptRecord {
  return {
    revision: 4,
    answers: new Array<null>(8).fill(null),
    countMarked: [5],
    choiceGroups: [{ sectionId: "B", poolId: null, counted, itemIndexes: [5, 6] }],
  } as unknown as AttemptRecord;
}

describe("the device's side of a choice group", () => {
  it.each([
    ["one counts: the student's own tick, not a set the group refuses", 1, [6]],
    ["two count: the base's tick stays beside the student's", 2, [5, 6]],
  ])("%s", (_, counted, device) => {
    const conflicts = detectConflicts({
      queue: stageMark(newQueue(4), 6, true),
      server: server(counted),
      baseAnswers: null,
      baseMarked: [5],
      scope: { answerIndexes: [], selectionGroups: [{ sectionId: "B", poolId: null }] },
    });
    const sides = conflicts?.selections.map((c) => [c.deviceMarked, c.serverMarked]);
    expect(sides).toEqual([[device, [5]]]);
  });
});
