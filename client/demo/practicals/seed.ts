import type { RubricCriterion } from "../../core/service/catalogue/student";
import { createDemoSchool } from "../world/seed";
import type { DemoWorld } from "../world/world";
import {
  practicalsArea,
  type DemoPracticalAssignment,
  type DemoPracticalRow,
  type DemoPracticals,
} from "./state";

const DAY = 86400000;

const HTML_TABLE_RUBRIC: RubricCriterion[] = [
  { key: "structure", label: "Table structure (rows, headings, caption)", max: 4 },
  { key: "spans", label: "Use of rowspan and colspan", max: 3 },
  { key: "presentation", label: "Borders, alignment and a neat page", max: 3 },
];
const DBMS_RUBRIC: RubricCriterion[] = [
  { key: "design", label: "Table design and primary key", max: 4 },
  { key: "queries", label: "SELECT queries with WHERE and ORDER BY", max: 4 },
  { key: "record", label: "Journal write-up", max: 2 },
];
const SHEET_RUBRIC: RubricCriterion[] = [
  { key: "formulas", label: "SUM, AVERAGE and IF formulas", max: 4 },
  { key: "chart", label: "Column chart with titles", max: 3 },
  { key: "format", label: "Formatting and print layout", max: 3 },
];
const JS_RUBRIC: RubricCriterion[] = [
  { key: "logic", label: "Correct use of the % operator", max: 3 },
  { key: "io", label: "prompt() and alert() used correctly", max: 2 },
];
const PHP_RUBRIC: RubricCriterion[] = [
  { key: "form", label: "HTML form posting to PHP", max: 3 },
  { key: "logic", label: "if-elseif grading logic", max: 4 },
  { key: "output", label: "Output and test cases", max: 3 },
];

function seededPracticals(world: DemoWorld): DemoPracticals {
  const now = world.now();
  const iso = (ms: number) => new Date(ms).toISOString();
  const assignment = (
    id: string,
    classroomId: string,
    teacher: string,
    title: string,
    instructions: string,
    rubric: RubricCriterion[],
    closesInDays: number | null,
    createdDaysAgo: number,
    releasedDaysAgo: number | null = null,
  ): DemoPracticalAssignment => ({
    id,
    taskId: `task_${id.slice(4)}`,
    classroomId,
    title,
    instructions,
    rubric,
    rubricPolicy: "all_criteria",
    taskHash: `sha256:${id}`,
    closesAt: closesInDays === null ? null : iso(now + closesInDays * DAY),
    createdAt: iso(now - createdDaysAgo * DAY),
    createdByMembershipId: teacher,
    releasedAt: releasedDaysAgo === null ? null : iso(now - releasedDaysAgo * DAY),
  });

  const assignments: DemoPracticalAssignment[] = [
    assignment(
      "prc_11a_table",
      "cls_11a",
      "mem_tch_1",
      "College timetable as an HTML table",
      "Make the XI-A timetable as an HTML table. Use a caption, <th> for the days, rowspan for the " +
        "double practical period and colspan for the lunch break. Describe your page and paste the " +
        "main part of your code.",
      HTML_TABLE_RUBRIC,
      5,
      2,
    ),
    assignment(
      "prc_11a_dbms",
      "cls_11a",
      "mem_tch_1",
      "Student table and queries",
      "Create the table Student with a primary key, insert at least 8 rows and write three " +
        "SELECT queries: one with WHERE, one with ORDER BY and one with both.",
      DBMS_RUBRIC,
      2,
      9,
    ),
    assignment(
      "prc_11a_sheet",
      "cls_11a",
      "mem_tch_1",
      "Marks sheet with formulas and a chart",
      "Prepare a marks sheet of 10 students with total, average and result columns, and a " +
        "column chart of the totals.",
      SHEET_RUBRIC,
      -20,
      35,
      12,
    ),
    assignment(
      "prc_11a_evenodd",
      "cls_11a",
      "mem_tch_1",
      "Even or odd in JavaScript",
      "Write a script that reads a number with prompt() and shows whether it is even or odd.",
      JS_RUBRIC,
      -3,
      17,
    ),
    assignment(
      "prc_11a_lab",
      "cls_11a",
      "mem_tch_1",
      "Lab log: safe start-up and shut-down",
      "Write down, in your own words, the steps to start and shut down a lab computer safely " +
        "and what to do when a machine hangs.",
      [],
      null,
      6,
    ),
    assignment(
      "prc_11b_table",
      "cls_11b",
      "mem_tch_1",
      "College timetable as an HTML table",
      "Make the XI-B timetable as an HTML table with a caption, rowspan and colspan.",
      HTML_TABLE_RUBRIC,
      5,
      2,
    ),
    assignment(
      "prc_12a_php",
      "cls_12a",
      "mem_tch_2",
      "Result class with a PHP form",
      "Post a name and a percentage from an HTML form to result.php and print the class " +
        "(distinction, first, second, pass) with if-elseif. Give three test cases.",
      PHP_RUBRIC,
      4,
      3,
    ),
  ];

  const rows: DemoPracticalRow[] = [];
  // Work is invented only for the students the sample school starts with, in the classes they
  // start in. This seed runs when a practical is first used, possibly after the office added
  // students, and those have done nothing yet.
  const present = new Set(world.data.memberships.map((m) => m.membershipId));
  const students = (classroomId: string) =>
    createDemoSchool(now).memberships.filter(
      (m) =>
        m.role === "student" && m.classroomIds.includes(classroomId) && present.has(m.membershipId),
    );
  const persona = world.data.memberships.find(
    (m) => m.appUserId === world.data.personas.student,
  )?.membershipId;

  const submitted = (
    a: DemoPracticalAssignment,
    membershipId: string,
    evidence: string,
    daysAgo: number,
    marks: Record<string, number | null> = {},
  ): DemoPracticalRow => {
    const at = now - daysAgo * DAY;
    return {
      assignmentId: a.id,
      membershipId,
      evidence,
      submittedAt: iso(at),
      late: a.closesAt !== null && at > Date.parse(a.closesAt),
      generation: Object.keys(marks).length > 0 ? 1 : 0,
      marks: Object.fromEntries(a.rubric.map((c) => [c.key, marks[c.key] ?? null])),
      observations: [],
      correction: null,
    };
  };
  const byId = (id: string) => assignments.find((a) => a.id === id)!;

  // The demo student's own practicals show every state: open, submitted, released with a
  // correction, closed without a submission, and one without a rubric.
  if (persona) {
    rows.push(
      submitted(
        byId("prc_11a_dbms"),
        persona,
        "CREATE TABLE Student (roll_no INT PRIMARY KEY, name VARCHAR(40), division CHAR(1), " +
          "marks INT);\nInserted 8 rows.\nSELECT name FROM Student WHERE marks > 60;\n" +
          "SELECT * FROM Student ORDER BY name;",
        1,
      ),
    );
    const sheet = submitted(
      byId("prc_11a_sheet"),
      persona,
      'Marks sheet with =SUM, =AVERAGE and =IF(G2>=35,"Pass","Fail"); column chart of the ' +
        "totals with axis titles; set the print area to A1:H12.",
      24,
      { formulas: 4, chart: 3, format: 2 },
    );
    sheet.generation = 2;
    sheet.correction = {
      reason: "The chart marks were first entered under formatting. Corrected the two criteria.",
      fromGeneration: 1,
      toGeneration: 2,
      correctedAt: iso(now - 10 * DAY),
      correctedByMembershipId: "mem_tch_1",
      flaggedSignoffId: null,
    };
    rows.push(sheet);
  }
  // Classmates' work, so the teacher's queues are not empty.
  for (const m of students("cls_11a")) {
    if (m.membershipId === persona) continue;
    rows.push(
      submitted(
        byId("prc_11a_sheet"),
        m.membershipId,
        "Marks sheet with formulas and a column chart.",
        25,
        { formulas: 3, chart: 2, format: 3 },
      ),
      submitted(
        byId("prc_11a_dbms"),
        m.membershipId,
        "Student table with 8 rows and 3 queries.",
        2,
      ),
    );
  }
  for (const m of students("cls_12a").slice(0, 2)) {
    rows.push(
      submitted(
        byId("prc_12a_php"),
        m.membershipId,
        "form.html posts name and percent to result.php; tested 82, 64 and 41.",
        1,
      ),
    );
  }
  return { assignments, rows };
}

/** The practical assignments and the sample student's rows when the demo starts. */
export function seedPracticals(world: DemoWorld): void {
  const { assignments, rows } = seededPracticals(world);
  const area = practicalsArea(world);
  area.assignments.push(...assignments);
  area.rows.push(...rows);
}
