import type { EvidenceFiles } from "../../core/service/catalogue/teacherRecords";
import { journalsArea, type DemoJournal, type DemoJournalEntry } from "../journals/state";
import { emptyRow, practicalsArea, rowOf, type DemoPracticalRow } from "../practicals/state";
import type { DemoWorld } from "../world/world";

const DAY = 86400000;

export type EvidenceFile = EvidenceFiles["files"][number] & { assignmentId: string };

// Evidence files the students uploaded through the school's web console; the desktop client
// lists them and leaves opening them to the console.
export interface ReviewArea {
  files: EvidenceFile[];
}

/** The teacher's side of practicals and journals, with the review already done in the school. */
export function reviewOf(world: DemoWorld): ReviewArea {
  return world.area("review", seedReview);
}

const EVIDENCE: Readonly<Record<string, string>> = {
  "xi-sop-daily-computing-sop1":
    "Made the folders Practicals\\Term1 and Term2, copied my files and compressed Term1 into a ZIP.",
  "xi-sop-daily-computing-sop3":
    "Marks sheet with =SUM, =AVERAGE and =IF for the result column, and a column chart of totals.",
  "xi-sop-web-designing-sop1":
    "Page on the forts of Maharashtra with <h1> to <h3>, paragraphs and an ordered list.",
  "xi-sop-client-side-scripting-sop1":
    "prompt() reads a number; the % operator decides even or odd. Tested 7 (odd) and 12 (even).",
  "xi-sop-dbms-sop1":
    "Table Library(book_id INT PRIMARY KEY, title VARCHAR(60), author VARCHAR(40)) with 8 rows.",
};

const XII_WORK: readonly (readonly [string, string])[] = [
  ["xii-sop-web-designing-sop1", "HTML5 page with header, nav, article and footer on Raigad fort."],
  ["xii-sop-web-designing-sop2", "External CSS with class and id selectors for the fort page."],
  [
    "xii-sop-web-designing-sop3",
    "Admission form using email, number and date inputs with required.",
  ],
  ["xii-sop-web-designing-sop4", "Audio and video embedded with controls and a text fallback."],
  ["xii-sop-web-designing-sop5", "Image map of India linking three states; every area tested."],
  [
    "xii-sop-javascript-sop1",
    "Palindrome check with split, reverse and join; tested madam, nitin.",
  ],
  [
    "xii-sop-javascript-sop2",
    "Vowel counter for a sentence typed in a text box, shown with innerHTML.",
  ],
  ["xii-sop-javascript-sop3", "Form validation: 10-digit mobile number and an email with @."],
  ["xii-sop-javascript-sop4", "onmouseover and onmouseout change the colour of a heading."],
  ["xii-sop-php-sop1", "Prime number check with a for loop, run on the local server."],
  ["xii-sop-php-sop2", "result.php reads $_POST and prints the class with if-elseif."],
  ["xii-sop-php-sop3", "Simple interest calculator form with server-side checks."],
];

function journalOf(world: DemoWorld, membershipId: string): DemoJournal | undefined {
  const member = world.membership(membershipId);
  return journalsArea(world).journals.find(
    (j) => j.membershipId === membershipId && j.classroomId === member?.classroomIds[0],
  );
}

// Rewrites a student's journal as accepted work, as the teacher reviewed it over the weeks.
function acceptAll(
  world: DemoWorld,
  journal: DemoJournal,
  work: readonly (readonly [string, string])[],
  reviewer: string,
): void {
  const now = world.now();
  journal.entries = work.map(([sopKey, evidence], i): DemoJournalEntry => {
    const submittedAt = world.iso(now - (40 - i * 3) * DAY);
    return {
      id: world.newId("jen"),
      trackKey: sopKey.replace(/-sop\d+$/, ""),
      sopKey,
      version: 1,
      evidence,
      practicalAssignmentId: null,
      status: "accepted",
      reviewReason: null,
      submittedAt,
      reviewedAt: world.iso(Date.parse(submittedAt) + DAY),
      reviewerMembershipId: reviewer,
    };
  });
  journal.history = journal.entries.flatMap((e) => [
    {
      at: e.submittedAt,
      kind: "submitted" as const,
      byMembershipId: journal.membershipId,
      entryId: e.id,
      reason: null,
    },
    {
      at: e.reviewedAt!,
      kind: "accepted" as const,
      byMembershipId: reviewer,
      entryId: e.id,
      reason: null,
    },
  ]);
}

function signOff(world: DemoWorld, journal: DemoJournal, by: string, daysAgo: number): void {
  const signedAt = world.iso(world.now() - daysAgo * DAY);
  journal.signoff = {
    id: world.newId("jso"),
    membershipId: journal.membershipId,
    state: "signed",
    activities: journal.entries.length,
    snapshotHash: `sha256:${journal.id}:${journal.entries.length}`,
    signedAt,
    signedByMembershipId: by,
    reopenedAt: null,
    reopenReason: null,
  };
  journal.history.push({
    at: signedAt,
    kind: "signed",
    byMembershipId: by,
    entryId: null,
    reason: null,
  });
}

function seedJournals(world: DemoWorld): void {
  const xi = Object.entries(EVIDENCE);
  // XI-A: Ishaan's journal meets the requirements and waits for sign-off; Sai's is signed off.
  const ready = journalOf(world, "mem_stu_3");
  if (ready) acceptAll(world, ready, xi, "mem_tch_1");
  const signed = journalOf(world, "mem_stu_4");
  if (signed) {
    acceptAll(world, signed, xi, "mem_tch_1");
    signOff(world, signed, "mem_tch_1", 4);
  }
  // XII-A: Neha's journal was signed off, then reopened to add a corrected PHP activity.
  const reopened = journalOf(world, "mem_stu_11");
  if (reopened) {
    acceptAll(world, reopened, XII_WORK, "mem_tch_2");
    signOff(world, reopened, "mem_tch_2", 9);
    const at = world.iso(world.now() - 2 * DAY);
    const reason = "The PHP interest calculator was accepted without its test cases.";
    reopened.signoff = {
      ...reopened.signoff!,
      state: "reopened",
      reopenedAt: at,
      reopenReason: reason,
    };
    reopened.history.push({
      at,
      kind: "reopened",
      byMembershipId: "mem_tch_2",
      entryId: null,
      reason,
    });
  }
}

function seedPracticals(world: DemoWorld): EvidenceFile[] {
  const area = practicalsArea(world);
  const now = world.now();
  const rowFor = (assignmentId: string, membershipId: string): DemoPracticalRow | undefined => {
    const existing = rowOf(area, assignmentId, membershipId);
    if (existing) return existing;
    const a = area.assignments.find((x) => x.id === assignmentId);
    if (!a) return undefined;
    const row = emptyRow(a, membershipId);
    area.rows.push(row);
    return row;
  };

  // The databases practical: one row partly marked, one observed in the lab.
  const partly = rowFor("prc_11a_dbms", "mem_stu_3");
  if (partly?.submittedAt) {
    partly.marks = { ...partly.marks, design: 3, record: 2 };
    partly.generation += 1;
  }
  const observed = rowFor("prc_11a_dbms", "mem_stu_2");
  if (observed) {
    observed.observations.push({
      note: "Wrote the queries on paper first; needed help only with ORDER BY on two columns.",
      createdAt: world.iso(now - DAY),
      byMembershipId: "mem_tch_1",
    });
    observed.generation += 1;
  }
  // The even-or-odd script closed three days ago; one student sent it late and it is marked.
  const late = rowFor("prc_11a_evenodd", "mem_stu_3");
  if (late && !late.submittedAt) {
    late.evidence =
      "var n = Number(prompt('Enter a number'));\nif (n % 2 === 0) alert(n + ' is even');\n" +
      "else alert(n + ' is odd');\nTested with 7, 12 and 0.";
    late.submittedAt = world.iso(now - DAY);
    late.late = true;
    late.marks = { logic: 3, io: 2 };
    late.generation = 1;
  }
  // A released practical corrected after Sai's journal was signed off, so the journal is flagged.
  const corrected = rowFor("prc_11a_sheet", "mem_stu_4");
  const signoff = journalOf(world, "mem_stu_4")?.signoff;
  if (corrected?.submittedAt && signoff) {
    corrected.marks = { ...corrected.marks, chart: 3 };
    corrected.correction = {
      reason: "The chart had both axis titles; the second title was missed in the first marking.",
      fromGeneration: corrected.generation,
      toGeneration: corrected.generation + 1,
      correctedAt: world.iso(now - 2 * DAY),
      correctedByMembershipId: "mem_tch_1",
      flaggedSignoffId: signoff.id,
    };
    corrected.generation += 1;
  }
  // The PHP practical of XII-A: a student whose account has since closed had sent work.
  const closed = rowFor("prc_12a_php", "mem_stu_14");
  if (closed && !closed.submittedAt) {
    closed.evidence = "form.html and result.php; tested 75 and 40.";
    closed.submittedAt = world.iso(now - 2 * DAY);
  }

  const file = (
    assignmentId: string,
    membershipId: string,
    versionNo: number,
    fileName: string,
    state: EvidenceFile["state"],
    late = false,
  ): EvidenceFile => ({
    id: world.newId("evf"),
    assignmentId,
    membershipId,
    versionNo,
    fileName,
    state,
    late,
  });
  return [
    file("prc_11a_dbms", "mem_stu_2", 1, "student_table.sql", "released"),
    file("prc_11a_dbms", "mem_stu_2", 2, "student_table_queries.sql", "pending"),
    // A name that tries to pass an executable off as a PDF with a right-to-left override.
    file("prc_11a_dbms", "mem_stu_3", 1, "queries\u202Efdp.exe", "rejected"),
    file("prc_11a_dbms", "mem_stu_4", 1, "ग्रंथालय_तक्ता.png", "released"),
    file("prc_11a_evenodd", "mem_stu_3", 1, "even_odd.html", "released", true),
    file("prc_12a_php", "mem_stu_9", 1, "result.php", "released"),
  ];
}

function seedReview(world: DemoWorld): ReviewArea {
  seedJournals(world);
  return { files: seedPracticals(world) };
}
