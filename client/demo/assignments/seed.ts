import type { Answer, Assignment } from "../../core/service/catalogue/records";
import type { DemoQuestion } from "../attempts/seed";
import { papersOf, paperOf, type DemoPaper } from "../papers/state";
import type { DemoWorld } from "../world/world";
import { activeStudentsOf } from "../classes/state";
import { assignmentsOf, type AssignmentEntry } from "./state";

const MINUTE = 60000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

// A plausible answer from student number n, so seeded attempts have something to mark.
function sampleAnswer(q: DemoQuestion, n: number): Answer {
  const b = q.body;
  switch (b.type) {
    case "single_choice":
      return { kind: "options", optionIds: [b.options[n % b.options.length]!.id] };
    case "multi_select":
      return {
        kind: "options",
        optionIds: b.options
          .slice(n % 2, (n % 2) + b.requiredSelections)
          .map((o) => o.id)
          .sort(),
      };
    case "true_false":
      return { kind: "boolean", value: n % 2 === 0 };
    case "fill_blank":
      return { kind: "text", text: n % 3 === 0 ? "HAVING" : (b.acceptedAnswers?.[0] ?? "") };
    case "matching_set":
      return {
        kind: "pairs",
        pairs: b.left.map((l, i) => ({
          leftId: l.id,
          rightId: b.right[(i + n) % b.right.length]!.id,
        })),
      };
    case "short_answer":
      return { kind: "text", text: "A session keeps data for one visitor on the server." };
    case "programming":
      return { kind: "text", text: "<body>\n  <h1>My school</h1>\n</body>" };
  }
}

interface SeedAttempt {
  membershipId: string;
  startedAt: number;
  ending: "submitted" | "expired" | "open";
}

// Makes an attempt through the attempt service's own operations, then dates it in the past.
function seedAttempt(world: DemoWorld, entry: AssignmentEntry, paper: DemoPaper, a: SeedAttempt) {
  const service = world.attempts;
  const durationMs = entry.record.durationMinutes * MINUTE;
  const record = service.createAttempt({
    purpose: "assignment",
    assignmentId: entry.record.id,
    questions: paper.questions,
    sections: paper.sections,
    choiceGroups: paper.choiceGroups,
    durationMs,
    membershipId: a.membershipId,
  });
  const n = Number(a.membershipId.replace(/\D/g, "")) || 1;
  const count = a.ending === "expired" ? 2 : paper.questions.length;
  service.otherDeviceSave(
    record.id,
    paper.questions
      .slice(0, count)
      .map((q, itemIndex) => ({ itemIndex, answer: sampleAnswer(q, n) })),
  );
  const stored = service.attempts.get(record.id)!;
  const iso = (ms: number) => new Date(ms).toISOString();
  stored.record.startedAt = iso(a.startedAt);
  stored.record.expiresAt = iso(a.startedAt + durationMs);
  if (a.ending === "submitted") {
    service.submit(service.seed.schoolId, record.id, a.membershipId);
    stored.record.closedAt = iso(a.startedAt + durationMs - 9 * MINUTE);
    if (stored.receipt) stored.receipt.closedAt = stored.record.closedAt;
  } else if (a.ending === "expired") {
    // Reading it runs the service's expiry, which closes it at its expiry time.
    service.inspect(record.id);
  }
  return record.id;
}

function entry(record: Assignment, createdBy: string): AssignmentEntry {
  return { record, createdBy, retakeGrants: new Map(), ledgerRevision: 1, voids: new Map() };
}

// The school's class tests: the ones its students already have, and others in every state.
function seededEntries(world: DemoWorld): AssignmentEntry[] {
  const seed = world.attempts.seed;
  const now = world.attempts.serverNow();
  const iso = (ms: number) => new Date(ms).toISOString();
  const papers = papersOf(world);
  const recipientsOf = (classroomId: string, extra: (id: string) => number = () => 0) =>
    activeStudentsOf(world, classroomId).map((m) => ({
      membershipId: m.membershipId,
      extraMinutes: extra(m.membershipId),
      approvalRef: extra(m.membershipId) > 0 ? "ACC-2026-014" : null,
      extensionMinutes: 0,
    }));

  const given = seed.assignments.map((a) =>
    entry(
      {
        id: a.id,
        classroomId: "cls_11a",
        paperId: `pap_${a.id}`,
        title: a.title,
        instructions: "",
        opensAt: a.opensAt,
        closesAt: a.closesAt,
        durationMinutes: a.durationMinutes,
        attemptLimit: a.attemptLimit,
        heldSolutions: false,
        boardRehearsal: a.boardRehearsal,
        state: a.cancelled ? "cancelled" : "published",
        recipients: recipientsOf("cls_11a", (id) =>
          id === seed.membershipId ? a.extraMinutes : 0,
        ),
        revision: 3,
        publishedAt: iso(Math.min(now, Date.parse(a.opensAt)) - DAY),
        cancelledAt: a.cancelled ? iso(now - HOUR) : null,
      },
      "mem_tch_1",
    ),
  );

  const tomorrow9 = Math.floor((now + 19800000) / DAY) * DAY + DAY + 9 * HOUR - 19800000;
  const more: AssignmentEntry[] = [
    // Sat as on board day: a reading preview, then each section submitted on its own.
    entry(
      {
        id: "asg_11a_rehearsal",
        classroomId: "cls_11a",
        paperId: "pap_asg_ct1",
        title: "XI Board rehearsal: HTML, SQL and PHP",
        instructions: "Read the whole paper first. Submit each section when you finish it.",
        opensAt: iso(now - 30 * MINUTE),
        closesAt: iso(now + 2 * DAY),
        durationMinutes: 60,
        attemptLimit: 1,
        heldSolutions: true,
        boardRehearsal: true,
        state: "published",
        recipients: recipientsOf("cls_11a"),
        revision: 2,
        publishedAt: iso(now - DAY),
        cancelledAt: null,
      },
      "mem_tch_1",
    ),
    entry(
      {
        id: "asg_11a_cancelled",
        classroomId: "cls_11a",
        paperId: "pap_11_ut1",
        title: "XI Quiz: spreadsheets (the lab is closed for repairs)",
        instructions: "",
        opensAt: iso(tomorrow9 + DAY),
        closesAt: iso(tomorrow9 + DAY + 4 * HOUR),
        durationMinutes: 30,
        attemptLimit: 1,
        heldSolutions: false,
        boardRehearsal: false,
        state: "cancelled",
        recipients: recipientsOf("cls_11a"),
        revision: 3,
        publishedAt: iso(now - 3 * DAY),
        cancelledAt: iso(now - 2 * HOUR),
      },
      "mem_tch_1",
    ),
    entry(
      {
        id: "asg_11a_sql",
        classroomId: "cls_11a",
        paperId: "pap_11_ut1",
        title: "XI Unit test 1 (for absentees)",
        instructions: "Write SQL keywords in capital letters. Calculators are not allowed.",
        opensAt: iso(tomorrow9),
        closesAt: iso(tomorrow9 + 24 * HOUR),
        durationMinutes: 30,
        attemptLimit: 1,
        heldSolutions: true,
        boardRehearsal: false,
        state: "draft",
        recipients: recipientsOf("cls_11a"),
        revision: 2,
        publishedAt: null,
        cancelledAt: null,
      },
      "mem_tch_1",
    ),
    entry(
      {
        id: "asg_11b_db",
        classroomId: "cls_11b",
        paperId: "pap_11_ut1",
        title: "XI Unit test 1",
        instructions: "Answer every question. You may go back to a question before you submit.",
        opensAt: iso(now - 3 * HOUR),
        closesAt: iso(now + 2 * DAY),
        durationMinutes: 30,
        attemptLimit: 1,
        heldSolutions: true,
        boardRehearsal: false,
        state: "published",
        recipients: recipientsOf("cls_11b"),
        revision: 4,
        publishedAt: iso(now - 4 * HOUR),
        cancelledAt: null,
      },
      "mem_tch_1",
    ),
    entry(
      {
        id: "asg_11b_web",
        classroomId: "cls_11b",
        paperId: "pap_11_ut1",
        title: "XI Unit test 1 (moved to next week)",
        instructions: "",
        opensAt: iso(now + DAY),
        closesAt: iso(now + 2 * DAY),
        durationMinutes: 60,
        attemptLimit: 1,
        heldSolutions: true,
        boardRehearsal: false,
        state: "cancelled",
        recipients: recipientsOf("cls_11b"),
        revision: 3,
        publishedAt: iso(now - 2 * DAY),
        cancelledAt: iso(now - DAY),
      },
      "mem_tch_1",
    ),
    entry(
      {
        id: "asg_12a_rev",
        classroomId: "cls_12a",
        paperId: "pap_12_js",
        title: "XII Unit test: JavaScript and PHP",
        instructions: "Write programs neatly; indentation is checked.",
        opensAt: iso(now - 3 * DAY),
        closesAt: iso(now - DAY),
        durationMinutes: 45,
        attemptLimit: 1,
        heldSolutions: false,
        boardRehearsal: false,
        state: "published",
        recipients: recipientsOf("cls_12a"),
        revision: 3,
        publishedAt: iso(now - 4 * DAY),
        cancelledAt: null,
      },
      "mem_tch_2",
    ),
  ];
  const entries = [...given, ...more];

  // Attempts of the other students, so the ledgers show every kind of row.
  const find = (id: string) => entries.find((e) => e.record.id === id)!;
  const at = (id: string, a: SeedAttempt) => {
    const e = find(id);
    return seedAttempt(world, e, paperOf(papers, e.record.paperId)!, a);
  };
  const ct1 = find("asg_ct1");
  if (ct1.record.state === "published") {
    at("asg_ct1", { membershipId: "mem_stu_2", startedAt: now - 50 * MINUTE, ending: "submitted" });
    at("asg_ct1", { membershipId: "mem_stu_3", startedAt: now - 10 * MINUTE, ending: "open" });
  }
  const ct0 = find("asg_ct0");
  const ct0Start = Date.parse(ct0.record.opensAt) + HOUR;
  at("asg_ct0", { membershipId: "mem_stu_2", startedAt: ct0Start, ending: "submitted" });
  const voided = at("asg_ct0", {
    membershipId: "mem_stu_3",
    startedAt: ct0Start + 2 * HOUR,
    ending: "submitted",
  });
  ct0.voids.set(voided, "technical_issue");
  ct0.ledgerRevision += 1;
  at("asg_ct0", { membershipId: "mem_stu_4", startedAt: ct0Start + 3 * HOUR, ending: "expired" });

  // A classmate is past the rehearsal's reading preview (the rehearsal area records her submits).
  at("asg_11a_rehearsal", {
    membershipId: "mem_stu_2",
    startedAt: now - 25 * MINUTE,
    ending: "open",
  });

  const db = find("asg_11b_db");
  at("asg_11b_db", { membershipId: "mem_stu_5", startedAt: now - 2 * HOUR, ending: "submitted" });
  at("asg_11b_db", {
    membershipId: "mem_stu_6",
    startedAt: now - 170 * MINUTE,
    ending: "submitted",
  });
  db.retakeGrants.set("mem_stu_6", 1);
  at("asg_11b_db", {
    membershipId: "mem_stu_6",
    startedAt: now - 80 * MINUTE,
    ending: "submitted",
  });
  db.record.recipients.find((r) => r.membershipId === "mem_stu_7")!.extensionMinutes = 20;
  const flagged = at("asg_11b_db", {
    membershipId: "mem_stu_8",
    startedAt: now - 150 * MINUTE,
    ending: "submitted",
  });
  db.voids.set(flagged, "integrity_concern");
  db.ledgerRevision += 2;

  at("asg_12a_rev", {
    membershipId: "mem_stu_9",
    startedAt: now - 2 * DAY,
    ending: "submitted",
  });
  at("asg_12a_rev", {
    membershipId: "mem_stu_10",
    startedAt: now - 2 * DAY + HOUR,
    ending: "expired",
  });
  return entries;
}

/** The school's class tests when the demo starts, with the attempts their students made. */
export function seedAssignments(world: DemoWorld): void {
  assignmentsOf(world).entries.push(...seededEntries(world));
}
