import type { PracticeBank, PracticeVersion } from "../bank";

const opts = (...texts: string[]) => texts.map((text, i) => ({ id: "abcdef"[i]!, text }));

function v(
  n: number,
  chapterKey: string,
  change: Pick<PracticeVersion, "stem" | "marks" | "body">,
): PracticeVersion {
  return {
    questionId: `q_${n}`,
    versionId: `v_${n}_1`,
    chapterKey,
    classLevel: 11,
    explanation: `Why ${n}.`,
    exposureClass: "practice_enabled",
    ...change,
  };
}

const IT = "xi-c1-basics-of-it";
const DB = "xi-c2-introduction-to-dbms";

/** A small XI bank: every type once in chapter 1, a few objective questions in chapter 2. */
export function fixtureVersions(): PracticeVersion[] {
  return [
    v(1, IT, {
      stem: "1 byte has how many bits?",
      marks: 1,
      body: { type: "single_choice", options: opts("4", "8", "16", "32"), correctOptionId: "b" },
    }),
    v(2, IT, {
      stem: "Pick the two input devices.",
      marks: 2,
      body: {
        type: "multi_select",
        options: opts("Keyboard", "Monitor", "Printer", "Scanner", "Speaker"),
        requiredSelections: 2,
        correctOptionIds: ["a", "d"],
      },
    }),
    v(3, IT, {
      stem: "RAM keeps data after power off.",
      marks: 1,
      body: { type: "true_false", value: false },
    }),
    v(4, IT, {
      stem: "The brain of the computer is the ____.",
      marks: 1,
      body: { type: "fill_blank", acceptedAnswers: ["CPU"] },
    }),
    v(5, IT, {
      stem: "Match the units.",
      marks: 2,
      body: {
        type: "matching_set",
        left: [
          { id: "1", text: "KB" },
          { id: "2", text: "MB" },
        ],
        right: [
          { id: "1", text: "1024 KB" },
          { id: "2", text: "1024 bytes" },
        ],
        pairs: [
          {
            id: "p1",
            description: "KB",
            marks: 1,
            leftId: "1",
            rightId: "2",
            chapterKey: IT,
            outcomeKeys: [],
          },
          {
            id: "p2",
            description: "MB",
            marks: 1,
            leftId: "2",
            rightId: "1",
            chapterKey: IT,
            outcomeKeys: [],
          },
        ],
      },
    }),
    v(6, IT, {
      stem: "Explain cloud computing.",
      marks: 3,
      body: {
        type: "short_answer",
        modelAnswer: "Computing services over the Internet.",
        criteria: [],
      },
    }),
    v(7, IT, {
      stem: "Write a page that greets the user.",
      marks: 3,
      body: {
        type: "programming",
        language: "html",
        starterCode: "",
        modelAnswer: "<script>alert('Hi')</script>",
        criteria: [],
      },
    }),
    v(8, DB, {
      stem: "DBMS stands for?",
      marks: 1,
      body: {
        type: "single_choice",
        options: opts(
          "Data Base Management System",
          "Data Block Mode System",
          "Disk Base Memory System",
          "None",
        ),
        correctOptionId: "a",
      },
    }),
    v(9, DB, {
      stem: "A primary key may repeat.",
      marks: 1,
      body: { type: "true_false", value: false },
    }),
    v(10, DB, {
      stem: "Rows are filtered with ____.",
      marks: 1,
      body: { type: "fill_blank", acceptedAnswers: ["WHERE"] },
    }),
    {
      ...v(11, DB, {
        stem: "Held for a class test.",
        marks: 1,
        body: { type: "true_false", value: true },
      }),
      exposureClass: "held_assessment",
    },
  ];
}

export function fixtureBank(
  versions: PracticeVersion[] = fixtureVersions(),
): PracticeBank & { exposed: Set<string> } {
  const exposed = new Set<string>();
  return {
    exposed,
    published: (f) =>
      versions.filter(
        (x) =>
          x.classLevel === f.classLevel &&
          (f.chapterKey === undefined || x.chapterKey === f.chapterKey) &&
          (f.type === undefined || x.body.type === f.type),
      ),
    version: (id) => versions.find((x) => x.versionId === id) ?? null,
    current: (id) => versions.find((x) => x.questionId === id) ?? null,
    chapters: (level) =>
      level === 11
        ? [
            { key: IT, title: "Basics of Information Technology" },
            { key: DB, title: "Introduction to DBMS" },
            { key: "xi-c3-impressive-web-designing", title: "Impressive Web Designing" },
          ]
        : [],
    markSolutionExposed: (id) => void exposed.add(id),
  };
}
