import { createDemoSchool } from "../world/seed";
import type { DemoWorld } from "../world/world";
import { journalsArea, type DemoJournal, type DemoJournalEntry } from "./state";

const DAY = 86400000;

// What students write in their journals, by SOP: the lab work of the XI and XII syllabus.
const EVIDENCE: Readonly<Record<string, string>> = {
  "xi-sop-daily-computing-sop1":
    "Made the folders IT-Practicals\\Term1 and Term2, copied my files from the pen drive, " +
    "renamed them by date and compressed Term1 into a ZIP file. Checked the size before and after.",
  "xi-sop-daily-computing-sop2":
    "Typed a letter to the Principal asking for the lab on Saturday. Used bold headings, a " +
    "bulleted list and a 3-column table. मराठी भाग Unicode फॉन्टमध्ये टाइप केला आणि शीर्षलेखात " +
    "कॉलेजचे नाव टाकले.",
  "xi-sop-daily-computing-sop3":
    "Marks sheet of 10 students in the spreadsheet: total with =SUM(B2:F2), average with " +
    '=AVERAGE(B2:F2) and result with =IF(G2>=35,"Pass","Fail"). Drew a column chart of totals.',
  "xi-sop-daily-computing-sop4":
    "Six-slide presentation on safe use of the Internet with a title slide, transitions and " +
    "speaker notes. Presented it to my group.",
  "xi-sop-web-designing-sop1":
    "HTML page about Maharashtra's six divisions: <h1> to <h3> headings, paragraphs and an " +
    "ordered list. Opened it in the browser and checked the nesting.",
  "xi-sop-web-designing-sop2":
    'College timetable as an HTML table with <caption>, <th> for the days, rowspan="2" for ' +
    'the practical period and colspan="3" for the lunch break.',
  "xi-sop-client-side-scripting-sop1":
    "JavaScript that asks for a number with prompt() and shows whether it is even or odd " +
    "with alert(), using the % operator.",
  "xi-sop-dbms-sop1":
    "Created the table Student(roll_no INT PRIMARY KEY, name VARCHAR(40), division CHAR(1), " +
    "marks INT) and inserted 8 rows.",
  "xi-sop-accounting-package-sop1":
    "Created the company Sahyadri Stationers, set the financial year 2025-26 and made ledgers " +
    "for Cash, Sales and Purchase.",
  "xi-sop-digital-content-creation-sop1":
    "Edited a photograph of our lab: cropped it, adjusted brightness and contrast and saved it " +
    "as a compressed JPEG for the college website.",
  "xii-sop-web-designing-sop1":
    "HTML5 page with <header>, <nav>, <section>, <article> and <footer> for a tourism page on " +
    "Sinhagad fort.",
  "xii-sop-web-designing-sop2":
    "Style sheet with an external CSS file: font-family, colours, margin and padding for the " +
    "fort page; used class and id selectors.",
  "xii-sop-web-designing-sop3":
    "Admission form with HTML5 input types email, number, date and required attributes; the " +
    "browser stops an empty name.",
  "xii-sop-web-designing-sop4":
    "Embedded an audio clip and a video with <audio controls> and <video controls>, with a " +
    "text fallback for older browsers.",
  "xii-sop-web-designing-sop5":
    "Page with an image map of India: <map> and <area> links for three states; tested every link.",
  "xii-sop-javascript-sop1":
    "Function that checks whether a word is a palindrome by reversing it with split, reverse " +
    "and join; tested with madam and nitin.",
  "xii-sop-javascript-sop2":
    "Counted the vowels in a sentence typed in a text box and showed the count in a paragraph " +
    "with innerHTML.",
  "xii-sop-javascript-sop3":
    "Form validation: the mobile number must have 10 digits and the email an @; onsubmit " +
    "returns false and shows the message.",
  "xii-sop-javascript-sop4": "Changed the background colour with onmouseover.",
  "xii-sop-php-sop1":
    "PHP script that prints whether a number is prime using a for loop; ran it on the local " +
    "server.",
  "xii-sop-php-sop2":
    "Form with a name and a percentage posted to result.php, which reads $_POST and prints " +
    "the class (distinction, first, second) with if-elseif.",
};

type Plan = readonly (readonly [
  sop: string,
  status: DemoJournalEntry["status"],
  reason?: string,
])[];

// Aarav's journal this year: two tracks accepted, one entry sent back, one waiting.
const XI_CURRENT: Plan = [
  ["xi-sop-daily-computing-sop1", "accepted"],
  ["xi-sop-daily-computing-sop2", "accepted"],
  ["xi-sop-web-designing-sop1", "accepted"],
  [
    "xi-sop-client-side-scripting-sop1",
    "changes_requested",
    "Write the numbers you tested with and what the alert showed for each.",
  ],
  ["xi-sop-web-designing-sop2", "pending"],
];

const XI_CLASSMATE: Plan = [
  ["xi-sop-daily-computing-sop1", "accepted"],
  ["xi-sop-daily-computing-sop3", "pending"],
];

// Last year's journal of a XII student: signed off in five tracks.
const XI_LAST_YEAR: Plan = [
  ["xi-sop-daily-computing-sop1", "accepted"],
  ["xi-sop-daily-computing-sop3", "accepted"],
  ["xi-sop-web-designing-sop1", "accepted"],
  ["xi-sop-web-designing-sop2", "accepted"],
  ["xi-sop-client-side-scripting-sop1", "accepted"],
  ["xi-sop-accounting-package-sop1", "accepted"],
  ["xi-sop-dbms-sop1", "accepted"],
  ["xi-sop-digital-content-creation-sop1", "accepted"],
];

// This year's XII journal: nine accepted, one sent back, one waiting.
const XII_CURRENT: Plan = [
  ["xii-sop-web-designing-sop1", "accepted"],
  ["xii-sop-web-designing-sop2", "accepted"],
  ["xii-sop-web-designing-sop3", "accepted"],
  ["xii-sop-web-designing-sop4", "accepted"],
  ["xii-sop-web-designing-sop5", "accepted"],
  ["xii-sop-javascript-sop1", "accepted"],
  ["xii-sop-javascript-sop2", "accepted"],
  ["xii-sop-javascript-sop3", "accepted"],
  [
    "xii-sop-javascript-sop4",
    "changes_requested",
    "Add the code of the event handler and describe what happens on mouseout.",
  ],
  ["xii-sop-php-sop1", "accepted"],
  ["xii-sop-php-sop2", "pending"],
];

// The XI classroom the XII students sat in last year; its journals stay with them.
export const LAST_YEAR_XI_CLASSROOM = "cls_11a_2025";

function trackOf(sopKey: string): string {
  return sopKey.replace(/-sop\d+$/, "");
}

function seededJournals(world: DemoWorld): DemoJournal[] {
  const now = world.now();
  const iso = (ms: number) => new Date(ms).toISOString();
  const teacherOf = (classroomId: string) =>
    world.data.classrooms.find((c) => c.id === classroomId)?.teacherMembershipIds[0] ?? "mem_tch_1";

  const journal = (
    membershipId: string,
    classroomId: string,
    standard: 11 | 12,
    plan: Plan,
    startedDaysAgo: number,
    reviewer: string,
  ): DemoJournal => {
    const id = world.newId("jnl");
    const entries: DemoJournalEntry[] = plan.map(([sopKey, status, reason], i) => {
      const submitted = now - (startedDaysAgo - i * 2) * DAY;
      return {
        id: world.newId("jen"),
        trackKey: trackOf(sopKey),
        sopKey,
        version: 1,
        evidence: EVIDENCE[sopKey] ?? "",
        practicalAssignmentId: null,
        status,
        reviewReason: reason ?? null,
        submittedAt: iso(submitted),
        reviewedAt: status === "pending" ? null : iso(submitted + DAY),
        reviewerMembershipId: status === "pending" ? null : reviewer,
      };
    });
    return {
      id,
      classroomId,
      membershipId,
      standard,
      entries,
      history: entries.flatMap((e) => [
        {
          at: e.submittedAt,
          kind: "submitted" as const,
          byMembershipId: membershipId,
          entryId: e.id,
          reason: null,
        },
        ...(e.status === "pending"
          ? []
          : [
              {
                at: e.reviewedAt!,
                kind: e.status,
                byMembershipId: reviewer,
                entryId: e.id,
                reason: e.reviewReason,
              },
            ]),
      ]),
      signoff: null,
    };
  };

  // Journals are invented only for the students the sample school starts with: this seed runs
  // when journals are first used, possibly after the office added students who wrote nothing.
  const present = new Set(world.data.memberships.map((m) => m.membershipId));
  const journals: DemoJournal[] = [];
  for (const m of createDemoSchool(now).memberships) {
    if (m.role !== "student" || !present.has(m.membershipId)) continue;
    const classroomId = m.classroomIds[0];
    const room = world.data.classrooms.find((c) => c.id === classroomId);
    if (!room) continue;
    const reviewer = teacherOf(room.id);
    if (room.standard === 11) {
      const plan = m.appUserId === world.data.personas.student ? XI_CURRENT : XI_CLASSMATE;
      journals.push(journal(m.membershipId, room.id, 11, plan, 30, reviewer));
    } else {
      const last = journal(m.membershipId, LAST_YEAR_XI_CLASSROOM, 11, XI_LAST_YEAR, 400, reviewer);
      const signedAt = iso(now - 300 * DAY);
      last.signoff = {
        id: world.newId("jso"),
        membershipId: m.membershipId,
        state: "signed",
        activities: last.entries.length,
        snapshotHash: `sha256:${last.id}`,
        signedAt,
        signedByMembershipId: reviewer,
        reopenedAt: null,
        reopenReason: null,
      };
      last.history.push({
        at: signedAt,
        kind: "signed",
        byMembershipId: reviewer,
        entryId: null,
        reason: null,
      });
      journals.push(last, journal(m.membershipId, room.id, 12, XII_CURRENT, 60, reviewer));
    }
  }
  return journals;
}

/** The students' journals when the demo starts. */
export function seedJournals(world: DemoWorld): void {
  journalsArea(world).journals.push(...seededJournals(world));
}
