import {
  JOURNAL_CHANGES_REASON_MIN,
  JOURNAL_REASON_MAX,
} from "../../core/service/catalogue/limits";
import type { JournalProgress } from "../../core/service/catalogue/teacherRecords";
import type { JournalSignoff, MemberJournal } from "../../core/service/catalogue/teacher";
import { referenceSops } from "../../shared/journal/reference";
import { isSchoolAdmin } from "../assignments/state";
import { teaches } from "../classes/state";
import { isRecord, json, noContent, refusal, type DemoReply } from "../http";
import {
  completenessOf,
  currentEntries,
  isSignedOff,
  journalsArea,
  pendingCount,
  type DemoJournal,
} from "../journals/state";
import { memberOf, type DemoOperations, type RouteContext } from "../routes/route";
import type { DemoMembership } from "../world/types";
import type { DemoWorld } from "../world/world";
import { reviewOf } from "./reviewSeed";
import { revisionConflict } from "../revision";

// A request for changes is a message to the student: a word or two at least.

function studentsOf(world: DemoWorld, classroomId: string): DemoMembership[] {
  return world.data.memberships
    .filter(
      (m) => m.role === "student" && m.status === "active" && m.classroomIds.includes(classroomId),
    )
    .sort((a, b) => (a.rollNumber ?? 0) - (b.rollNumber ?? 0));
}

// A student who has not written anything yet still has a journal to show: an empty one.
function journalFor(
  world: DemoWorld,
  classroomId: string,
  membershipId: string,
): DemoJournal | null {
  const kept = journalsArea(world).journals.find(
    (j) => j.classroomId === classroomId && j.membershipId === membershipId,
  );
  if (kept) return kept;
  const room = world.data.classrooms.find((c) => c.id === classroomId);
  if (!room || (room.standard !== 11 && room.standard !== 12)) return null;
  if (!studentsOf(world, classroomId).some((m) => m.membershipId === membershipId)) return null;
  return {
    id: "",
    classroomId,
    membershipId,
    standard: room.standard,
    entries: [],
    history: [],
    signoff: null,
  };
}

function signoffOf(journal: DemoJournal): JournalSignoff | null {
  const s = journal.signoff;
  return s
    ? {
        id: s.id,
        membershipId: s.membershipId,
        state: s.state,
        activities: s.activities,
        snapshotHash: s.snapshotHash,
        signedAt: s.signedAt,
      }
    : null;
}

// What a teacher reviews: the newest version of each activity, in syllabus order.
function teacherView(journal: DemoJournal): MemberJournal {
  const order = new Map(referenceSops(journal.standard).map((s, i) => [s.sopKey, i]));
  const rank = (key: string) => order.get(key) ?? order.size;
  const entries = currentEntries(journal)
    .sort((a, b) => rank(a.sopKey) - rank(b.sopKey) || a.sopKey.localeCompare(b.sopKey))
    .map(({ reviewerMembershipId: _, ...e }) => ({ ...e }));
  return {
    classroomId: journal.classroomId,
    membershipId: journal.membershipId,
    standard: journal.standard,
    entries,
    history: journal.history.map((h) => ({ ...h })),
    pending: pendingCount(journal),
    completeness: completenessOf(journal),
    signoff: signoffOf(journal),
  };
}

type Who = "reader" | "reviewer" | "signer";

function permitted(ctx: RouteContext, m: DemoMembership, classroomId: string, who: Who): boolean {
  const teacher = teaches(ctx.world, m, classroomId);
  if (who === "reader") return teacher || isSchoolAdmin(m);
  return teacher && (who === "reviewer" || m.capabilities.includes("grades.release"));
}

function inClassroom(who: Who, run: (ctx: RouteContext, m: DemoMembership) => DemoReply) {
  return (ctx: RouteContext): DemoReply => {
    reviewOf(ctx.world);
    const member = memberOf(ctx);
    const classroomId = ctx.params.classroomId ?? "";
    if (!ctx.world.data.classrooms.some((c) => c.id === classroomId))
      return refusal(404, "NOT_FOUND");
    return permitted(ctx, member, classroomId, who)
      ? run(ctx, member)
      : refusal(403, "PERMISSION_DENIED");
  };
}

function progress(ctx: RouteContext): DemoReply {
  const classroomId = ctx.params.classroomId!;
  const rows: JournalProgress["rows"] = studentsOf(ctx.world, classroomId).map((m) => {
    const journal = journalFor(ctx.world, classroomId, m.membershipId)!;
    const completeness = completenessOf(journal);
    return {
      membershipId: m.membershipId,
      displayName: ctx.world.accountOf(m).displayName,
      total: completeness.total,
      pending: pendingCount(journal),
      met: completeness.met,
      unmet: completeness.unmet,
      signed: isSignedOff(journal),
    };
  });
  return json(200, { rows });
}

function readJournal(ctx: RouteContext): DemoReply {
  const journal = journalFor(
    ctx.world,
    ctx.params.classroomId!,
    ctx.query.get("membershipId") ?? "",
  );
  return journal ? json(200, teacherView(journal)) : refusal(404, "NOT_FOUND");
}

function review(ctx: RouteContext): DemoReply {
  reviewOf(ctx.world);
  const member = memberOf(ctx);
  const entryId = ctx.params.entryId ?? "";
  const journal = journalsArea(ctx.world).journals.find((j) =>
    j.entries.some((e) => e.id === entryId),
  );
  if (!journal) return refusal(404, "NOT_FOUND");
  if (!permitted(ctx, member, journal.classroomId, "reviewer"))
    return refusal(403, "PERMISSION_DENIED");
  const body = isRecord(ctx.body) ? ctx.body : {};
  const decision = body.decision;
  if (decision !== "accepted" && decision !== "changes_requested")
    return refusal(400, "VALIDATION_FAILED", ["decision"]);
  const reason = typeof body.reason === "string" ? body.reason.trim() : "";
  if (
    decision === "changes_requested" &&
    (reason.length < JOURNAL_CHANGES_REASON_MIN || reason.length > JOURNAL_REASON_MAX)
  )
    return refusal(400, "VALIDATION_FAILED", ["reason"]);
  if (isSignedOff(journal)) return refusal(409, "JOURNAL_SIGNED_OFF");
  const entry = currentEntries(journal).find((e) => e.id === entryId);
  // An older version, or one the student is rewriting, is no longer the one to review.
  if (!entry) return revisionConflict();
  if (entry.status === "accepted") return refusal(409, "JOURNAL_ENTRY_ACCEPTED");
  if (entry.status !== "pending") return revisionConflict();
  const at = ctx.world.iso();
  entry.status = decision;
  entry.reviewReason = decision === "accepted" ? null : reason;
  entry.reviewedAt = at;
  entry.reviewerMembershipId = member.membershipId;
  journal.history.push({
    at,
    kind: decision,
    byMembershipId: member.membershipId,
    entryId,
    reason: entry.reviewReason,
  });
  return noContent();
}

function signOff(ctx: RouteContext, member: DemoMembership): DemoReply {
  const classroomId = ctx.params.classroomId!;
  const journal = journalFor(ctx.world, classroomId, ctx.params.membershipId ?? "");
  if (!journal) return refusal(404, "NOT_FOUND");
  if (isSignedOff(journal)) return refusal(409, "JOURNAL_SIGNED_OFF");
  const completeness = completenessOf(journal);
  if (journal.id === "" || pendingCount(journal) > 0 || !completeness.met)
    return refusal(409, "JOURNAL_INCOMPLETE");
  const at = ctx.world.iso();
  journal.signoff = {
    id: ctx.world.newId("jso"),
    membershipId: journal.membershipId,
    state: "signed",
    activities: completeness.total,
    snapshotHash: `sha256:${journal.id}:${journal.entries.map((e) => `${e.id}.${e.version}`).join(",")}`,
    signedAt: at,
    signedByMembershipId: member.membershipId,
    reopenedAt: null,
    reopenReason: null,
  };
  journal.history.push({
    at,
    kind: "signed",
    byMembershipId: member.membershipId,
    entryId: null,
    reason: null,
  });
  return json(201, signoffOf(journal));
}

function reopen(ctx: RouteContext, member: DemoMembership): DemoReply {
  const journal = journalsArea(ctx.world).journals.find(
    (j) => j.classroomId === ctx.params.classroomId && j.signoff?.id === ctx.params.signoffId,
  );
  if (!journal) return refusal(404, "NOT_FOUND");
  const body = isRecord(ctx.body) ? ctx.body : {};
  const reason = typeof body.reason === "string" ? body.reason.trim() : "";
  if (reason === "" || reason.length > JOURNAL_REASON_MAX)
    return refusal(400, "VALIDATION_FAILED", ["reason"]);
  if (!isSignedOff(journal)) return revisionConflict();
  const at = ctx.world.iso();
  journal.signoff = {
    ...journal.signoff!,
    state: "reopened",
    reopenedAt: at,
    reopenReason: reason,
  };
  journal.history.push({
    at,
    kind: "reopened",
    byMembershipId: member.membershipId,
    entryId: null,
    reason,
  });
  return json(200, { reopenedAt: at });
}

export const journalReviewOperations: DemoOperations = {
  "teacherRecords.journalProgress": inClassroom("reader", progress),
  "teacher.journal": inClassroom("reader", readJournal),
  "teacher.reviewJournalEntry": review,
  "teacherRecords.signOffJournal": inClassroom("signer", signOff),
  "teacherRecords.reopenJournal": inClassroom("signer", reopen),
};
