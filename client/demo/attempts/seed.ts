import type { AttemptItem, ChoiceGroup, QuestionBody } from "../../shared/model/types";

// The shape the demo school fills: authored questions (with their keys, which never leave the
// demo service) and the class tests and practice sessions that use them.
export interface DemoQuestion {
  questionId: string;
  versionId: string;
  chapterKey: string;
  stem: string;
  marks: number;
  body: QuestionBody;
}

export interface DemoAssignment {
  id: string;
  title: string;
  opensAt: string;
  closesAt: string;
  durationMinutes: number;
  extraMinutes: number;
  attemptLimit: number;
  cancelled: boolean;
  boardRehearsal: boolean;
  sections: { sectionId: string; questionIds: string[] }[];
  choiceGroups: ChoiceGroup[];
}

export interface DemoPracticeAttempt {
  id: string;
  expiresInMinutes: number | null;
  sections: { sectionId: string; questionIds: string[] }[];
}

export interface DemoAttemptSeed {
  schoolId: string;
  membershipId: string;
  questions: DemoQuestion[];
  assignments: DemoAssignment[];
  practice: DemoPracticeAttempt[];
}

export function itemsOf(
  seed: DemoAttemptSeed,
  sections: DemoAssignment["sections"],
): AttemptItem[] {
  const byId = new Map(seed.questions.map((q) => [q.questionId, q]));
  return sections.flatMap((s) =>
    s.questionIds.map((id) => {
      const q = byId.get(id);
      if (!q) throw new Error(`demo seed names an unknown question ${id}`);
      return {
        sectionId: s.sectionId,
        chapterKey: q.chapterKey,
        questionId: q.questionId,
        versionId: q.versionId,
        marks: q.marks,
        responseType: q.body.type,
      };
    }),
  );
}

const options = (ids: string) => [...ids].map((id) => ({ id, text: `Option ${id.toUpperCase()}` }));
const entries = (prefix: string) =>
  ["1", "2", "3", "4"].map((id) => ({ id, text: `${prefix} ${id}` }));

export const demoQuestions: DemoQuestion[] = [
  {
    questionId: "q_sc1",
    versionId: "v_sc1_1",
    chapterKey: "it11.web",
    stem: "Which tag makes a hyperlink?",
    marks: 1,
    body: { type: "single_choice", options: options("abcd"), correctOptionId: "a" },
  },
  {
    questionId: "q_ms1",
    versionId: "v_ms1_1",
    chapterKey: "it11.web",
    stem: "Pick the two block elements.",
    marks: 2,
    body: {
      type: "multi_select",
      options: options("abcde"),
      requiredSelections: 2,
      shape: "mcq2",
      correctOptionIds: ["b", "d"],
    },
  },
  {
    questionId: "q_tf1",
    versionId: "v_tf1_1",
    chapterKey: "it11.db",
    stem: "SQL keywords are case sensitive.",
    marks: 1,
    body: { type: "true_false", value: false },
  },
  {
    questionId: "q_fb1",
    versionId: "v_fb1_1",
    chapterKey: "it11.db",
    stem: "The ____ clause filters rows.",
    marks: 1,
    body: { type: "fill_blank", acceptedAnswers: ["WHERE", "where"] },
  },
  {
    questionId: "q_mt1",
    versionId: "v_mt1_1",
    chapterKey: "it12.php",
    stem: "Match the functions.",
    marks: 4,
    body: { type: "matching_set", left: entries("Function"), right: entries("Purpose") },
  },
  {
    questionId: "q_sa1",
    versionId: "v_sa1_1",
    chapterKey: "it12.php",
    stem: "Explain sessions.",
    marks: 3,
    body: {
      type: "short_answer",
      modelAnswer: "Server-side state per visitor.",
      criteria: [{ id: "c1", description: "State", marks: 3 }],
    },
  },
  {
    questionId: "q_pg1",
    versionId: "v_pg1_1",
    chapterKey: "it12.js",
    stem: "Write a page with a heading.",
    marks: 3,
    body: {
      type: "programming",
      language: "html",
      starterCode: "<body>\n</body>",
      modelAnswer: "<h1>Hi</h1>",
      criteria: [{ id: "c1", description: "Heading", marks: 3 }],
    },
  },
  {
    questionId: "q_sc2",
    versionId: "v_sc2_1",
    chapterKey: "it12.js",
    stem: "Which keyword declares a constant?",
    marks: 1,
    body: { type: "single_choice", options: options("abcd"), correctOptionId: "c" },
  },
];

export function defaultAttemptSeed(seedTime: number): DemoAttemptSeed {
  const iso = (ms: number) => new Date(ms).toISOString();
  const hour = 3600000;
  const day = 24 * hour;
  return {
    schoolId: "sch_demo",
    membershipId: "mem_stu_1",
    questions: demoQuestions,
    assignments: [
      {
        id: "asg_ct1",
        title: "Class test 1",
        opensAt: iso(seedTime - hour),
        closesAt: iso(seedTime + day),
        durationMinutes: 60,
        extraMinutes: 0,
        attemptLimit: 2,
        cancelled: false,
        boardRehearsal: false,
        sections: [
          { sectionId: "A", questionIds: ["q_sc1", "q_ms1", "q_tf1", "q_fb1"] },
          { sectionId: "B", questionIds: ["q_mt1", "q_sa1", "q_pg1", "q_sc2"] },
        ],
        choiceGroups: [{ sectionId: "B", poolId: "B1", counted: 1, itemIndexes: [5, 6] }],
      },
      {
        id: "asg_ct2",
        title: "Class test 2",
        opensAt: iso(seedTime + 2 * day),
        closesAt: iso(seedTime + 3 * day),
        durationMinutes: 45,
        extraMinutes: 0,
        attemptLimit: 1,
        cancelled: false,
        boardRehearsal: false,
        sections: [{ sectionId: "A", questionIds: ["q_sc1", "q_tf1", "q_fb1", "q_sc2"] }],
        choiceGroups: [],
      },
      {
        id: "asg_ct0",
        title: "Unit test: databases",
        opensAt: iso(seedTime - 3 * day),
        closesAt: iso(seedTime - day),
        durationMinutes: 30,
        extraMinutes: 0,
        attemptLimit: 1,
        cancelled: false,
        boardRehearsal: false,
        sections: [{ sectionId: "A", questionIds: ["q_tf1", "q_fb1"] }],
        choiceGroups: [],
      },
    ],
    practice: [
      {
        id: "att_p1",
        expiresInMinutes: 30,
        sections: [{ sectionId: "A", questionIds: ["q_sc1", "q_tf1", "q_fb1"] }],
      },
    ],
  };
}
