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

// Options are written out with their ids; the ids (and so the keys) are the same in every
// language and every test that uses the question.
const choices = (texts: Record<string, string>) =>
  Object.entries(texts).map(([id, text]) => ({ id, text }));

export const demoQuestions: DemoQuestion[] = [
  {
    questionId: "q_sc1",
    versionId: "v_sc1_1",
    chapterKey: "xi-c3-impressive-web-designing",
    stem: "Which HTML tag is used to create a hyperlink to another web page?",
    marks: 1,
    body: {
      type: "single_choice",
      options: choices({ a: "<a>", b: "<link>", c: "<href>", d: "<nav>" }),
      correctOptionId: "a",
    },
  },
  {
    questionId: "q_ms1",
    versionId: "v_ms1_1",
    chapterKey: "xi-c3-impressive-web-designing",
    stem: "Select the two block-level elements from the following HTML tags.",
    marks: 2,
    body: {
      type: "multi_select",
      options: choices({ a: "<span>", b: "<div>", c: "<img>", d: "<p>", e: "<b>" }),
      requiredSelections: 2,
      shape: "mcq2",
      correctOptionIds: ["b", "d"],
    },
  },
  {
    questionId: "q_tf1",
    versionId: "v_tf1_1",
    chapterKey: "xi-c2-introduction-to-dbms",
    stem: "SQL keywords such as SELECT and WHERE are case-sensitive.",
    marks: 1,
    body: { type: "true_false", value: false },
  },
  {
    questionId: "q_fb1",
    versionId: "v_fb1_1",
    chapterKey: "xi-c2-introduction-to-dbms",
    stem: "In an SQL SELECT statement, the ____ clause picks only the rows that satisfy a condition.",
    marks: 1,
    body: { type: "fill_blank", acceptedAnswers: ["WHERE", "where"] },
  },
  {
    questionId: "q_mt1",
    versionId: "v_mt1_1",
    chapterKey: "xii-c5-server-side-scripting-php",
    stem: "Match each PHP function with the work it does.",
    marks: 4,
    body: {
      type: "matching_set",
      left: choices({ "1": "strlen()", "2": "count()", "3": "date()", "4": "isset()" }),
      right: choices({
        "1": "Checks whether a variable is set and is not NULL",
        "2": "Returns the length of a string",
        "3": "Returns the number of elements in an array",
        "4": "Formats the current date and time",
      }),
    },
  },
  {
    questionId: "q_sa1",
    versionId: "v_sa1_1",
    chapterKey: "xii-c5-server-side-scripting-php",
    stem: "What is a session in PHP? Explain how a session is started and how a value is kept in it.",
    marks: 3,
    body: {
      type: "short_answer",
      modelAnswer:
        "A session keeps information about one visitor on the server while they move from page to page. session_start() starts a new session or resumes the current one, and a value is kept in the $_SESSION array, for example $_SESSION['user'] = 'Asha';. session_destroy() ends the session.",
      criteria: [
        {
          id: "c1",
          description: "Defines a session and names session_start() and the $_SESSION array",
          marks: 3,
        },
      ],
    },
  },
  {
    questionId: "q_pg1",
    versionId: "v_pg1_1",
    chapterKey: "xii-c3-advanced-javascript",
    stem: 'Write the body of a web page with the heading "IT Practical" and a button labelled Greet. Clicking the button must show the alert "Welcome to the IT lab".',
    marks: 3,
    body: {
      type: "programming",
      language: "html",
      starterCode: "<body>\n</body>",
      modelAnswer:
        "<body>\n  <h1>IT Practical</h1>\n  <button onclick=\"alert('Welcome to the IT lab')\">Greet</button>\n</body>",
      criteria: [
        {
          id: "c1",
          description: "A heading, a button and an onclick handler that calls alert()",
          marks: 3,
        },
      ],
    },
  },
  {
    questionId: "q_sc2",
    versionId: "v_sc2_1",
    chapterKey: "xii-c3-advanced-javascript",
    stem: "Which JavaScript keyword declares a variable whose value cannot be reassigned?",
    marks: 1,
    body: {
      type: "single_choice",
      options: choices({ a: "var", b: "let", c: "const", d: "static" }),
      correctOptionId: "c",
    },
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
        title: "Class test: HTML, SQL and PHP",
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
        title: "Weekly quiz: web pages and queries",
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
        title: "Unit test: SQL queries",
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
