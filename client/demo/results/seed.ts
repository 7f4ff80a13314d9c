import type { Id } from "../../core/service/catalogue/records";
import type { AttemptItem } from "../../shared/model/types";
import { bankOf } from "../bank";
import { rightAnswer, wrongAnswer } from "../practice/answers";
import type { PracticeVersion } from "../practice/bank";
import type { DemoWorld } from "../world/world";
import type { ItemMark } from "./operations";
import { resultsOf } from "./state";

const HOUR = 3600000;
const DAY = 24 * HOUR;

interface EarlierTest {
  id: Id;
  title: string;
  chapterKey: string;
  daysAgo: number;
  // Which objective questions the student got right, by position.
  right: (position: number) => boolean;
  // The teacher's marks for the written answers, by position among them; none while unmarked.
  written: ((max: number) => ItemMark)[];
  released: boolean;
  correction?: string;
}

const rubric = (max: number, awarded: number, feedback: string, parts: string[]): ItemMark => {
  const each = Math.floor(max / parts.length);
  let left = awarded;
  return {
    awarded,
    feedback,
    criteria: parts.map((description, i) => {
      const partMax = i === parts.length - 1 ? max - each * (parts.length - 1) : each;
      const given = Math.min(partMax, left);
      left -= given;
      return { id: `c${i + 1}`, description, max: partMax, awarded: given };
    }),
  };
};

const EARLIER: EarlierTest[] = [
  {
    id: "asg_ut1_it",
    title: "Unit test 1: Basics of Information Technology",
    chapterKey: "xi-c1-basics-of-it",
    daysAgo: 34,
    right: (p) => p !== 2 && p !== 5,
    written: [
      (max) =>
        rubric(
          max,
          Math.max(0, max - 1),
          "Good points. Give one example of each\r\ncloud service model.",
          ["Definition", "Examples"],
        ),
    ],
    released: true,
  },
  {
    id: "asg_ut2_dbms",
    title: "Unit test 2: Introduction to DBMS",
    chapterKey: "xi-c2-introduction-to-dbms",
    daysAgo: 19,
    right: (p) => p % 2 === 0,
    written: [
      (max) =>
        rubric(max, Math.ceil(max / 2), "Check the syntax of CREATE TABLE.", [
          "Syntax",
          "Constraints",
        ]),
    ],
    released: true,
    correction: "Question 3 had two correct answers; both are now accepted.",
  },
  {
    id: "asg_ut3_web",
    title: "Unit test 3: Impressive Web Designing",
    chapterKey: "xi-c3-impressive-web-designing",
    daysAgo: 2,
    right: (p) => p !== 1,
    written: [],
    released: false,
  },
];

const isWritten = (item: AttemptItem) =>
  item.responseType === "short_answer" || item.responseType === "programming";

/**
 * The sample student's earlier class tests (two released, one still being marked) and the
 * released result of the databases test they missed.
 */
export function seedResults(world: DemoWorld): void {
  const results = resultsOf(world);
  const attempts = world.attempts;
  const student = attempts.seed.membershipId;
  const bank = bankOf(world);
  const now = attempts.serverNow();
  for (const test of EARLIER) {
    const chapter = bank.published({ classLevel: 11, chapterKey: test.chapterKey });
    const objective = chapter.filter((v) => !isWrittenType(v)).slice(0, 6);
    const written = chapter.filter(isWrittenType).slice(0, 1);
    const versions = [...objective, ...written];
    if (versions.length === 0) continue;
    const closesAt = now - test.daysAgo * DAY;
    results.earlier.set(test.id, {
      title: test.title,
      closesAt: new Date(closesAt).toISOString(),
      heldSolutions: false,
      source: "online",
      voided: () => false,
      membershipIds: [student],
    });
    const record = attempts.createAttempt({
      purpose: "assignment",
      assignmentId: test.id,
      questions: versions,
      sections: [
        { sectionId: "A", questionIds: objective.map((v) => v.questionId) },
        ...(written.length
          ? [{ sectionId: "B", questionIds: written.map((v) => v.questionId) }]
          : []),
      ],
      durationMs: 40 * 60000,
      membershipId: student,
    });
    attempts.otherDeviceSave(
      record.id,
      versions.map((v, itemIndex) => ({
        itemIndex,
        answer:
          isWrittenType(v) || test.right(itemIndex) ? rightAnswer(v.body) : wrongAnswer(v.body),
      })),
    );
    attempts.submit(attempts.seed.schoolId, record.id, student);
    const stored = attempts.attempts.get(record.id)!;
    const startedAt = closesAt - 3 * HOUR;
    stored.record.startedAt = new Date(startedAt).toISOString();
    stored.record.expiresAt = new Date(startedAt + 40 * 60000).toISOString();
    stored.record.closedAt = new Date(startedAt + 35 * 60000).toISOString();
    if (stored.receipt) stored.receipt.closedAt = stored.record.closedAt;

    let w = 0;
    stored.record.items.forEach((item, i) => {
      if (!isWritten(item)) return;
      const mark = test.written[w++];
      if (mark) results.setItemMarks(test.id, student, i, mark(item.marks));
    });
    if (test.released) results.release(test.id, [student]);
    if (test.correction) results.correct(test.id, student, test.correction);
  }
  // The databases test closed without the student sitting it; released with no marks.
  if (results.standingOf("asg_ct0", student)?.standing === "absent")
    results.release("asg_ct0", [student]);
}

function isWrittenType(v: PracticeVersion): boolean {
  return v.body.type === "short_answer" || v.body.type === "programming";
}
