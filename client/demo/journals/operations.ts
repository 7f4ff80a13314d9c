import { codePointLength } from "../../core/codePoints";
import { MAX_EVIDENCE } from "../../core/service/catalogue/student";
import { toCsv } from "../../shared/csv";
import { trackLabel, sopLabel } from "../../shared/journal/reference";
import { isRecord, json, noContent, rawReply, refusal } from "../http";
import { studentOnly, type RouteContext } from "../routes/route";
import type { DemoMembership, Persona } from "../world/types";
import type { DemoWorld } from "../world/world";
import {
  currentEntries,
  isSignedOff,
  journalsArea,
  studentView,
  type DemoJournal,
  type DemoJournalEntry,
} from "./state";
import { revisionConflict } from "../revision";

const TRACK_KEY = /^[a-z0-9-]{1,80}$/;
const SOP_KEY = /^[a-z0-9_-]{1,100}$/;

// A student's journal in a classroom: one they kept there, or a new one for their own class.
function journalOf(ctx: RouteContext, member: DemoMembership, create: boolean): DemoJournal | null {
  const area = journalsArea(ctx.world);
  const classroomId = ctx.params.classroomId!;
  const found = area.journals.find(
    (j) => j.membershipId === member.membershipId && j.classroomId === classroomId,
  );
  if (found || !create || !member.classroomIds.includes(classroomId)) return found ?? null;
  const room = ctx.world.data.classrooms.find((c) => c.id === classroomId);
  if (!room || (room.standard !== 11 && room.standard !== 12)) return null;
  const journal: DemoJournal = {
    id: ctx.world.newId("jnl"),
    classroomId,
    membershipId: member.membershipId,
    standard: room.standard,
    entries: [],
    history: [],
    signoff: null,
  };
  area.journals.push(journal);
  return journal;
}

export const myJournals = studentOnly((ctx, _id, member) => {
  const area = journalsArea(ctx.world);
  const mine = area.journals.filter((j) => j.membershipId === member.membershipId);
  // This year's classes first, then what is kept from earlier years.
  const current = (j: DemoJournal) => (member.classroomIds.includes(j.classroomId) ? 0 : 1);
  mine.sort((a, b) => current(a) - current(b) || b.standard - a.standard);
  return json(200, { journals: mine.map(studentView) });
});

export const submitEntry = studentOnly((ctx, _id, member) => {
  const journal = journalOf(ctx, member, true);
  if (!journal) return refusal(404, "NOT_FOUND");
  const body = ctx.body;
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["trackKey", "sopKey", "evidence"]);
  const bad: string[] = [];
  const trackKey = typeof body.trackKey === "string" ? body.trackKey : "";
  const sopKey = typeof body.sopKey === "string" ? body.sopKey : "";
  const evidence = typeof body.evidence === "string" ? body.evidence.trim() : "";
  if (!TRACK_KEY.test(trackKey)) bad.push("trackKey");
  if (!SOP_KEY.test(sopKey) || !sopKey.startsWith(`${trackKey}-`)) bad.push("sopKey");
  if (evidence === "" || codePointLength(evidence) > MAX_EVIDENCE) bad.push("evidence");
  const expected = body.expectedVersion;
  if (!Number.isInteger(expected) || (expected as number) < 0) bad.push("expectedVersion");
  const practical = body.practicalAssignmentId ?? null;
  if (practical !== null && typeof practical !== "string") bad.push("practicalAssignmentId");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  if (isSignedOff(journal)) return refusal(409, "JOURNAL_SIGNED_OFF");

  const current = currentEntries(journal).find((e) => e.sopKey === sopKey);
  if (current?.status === "accepted") return refusal(409, "JOURNAL_ENTRY_ACCEPTED");
  if ((current?.version ?? 0) !== expected) return revisionConflict();
  // A version still waiting is replaced outright: the teacher reviews only the newest text.
  if (current?.status === "pending") {
    journal.entries = journal.entries.filter((e) => e !== current);
  }
  const entry: DemoJournalEntry = {
    id: ctx.world.newId("jen"),
    trackKey,
    sopKey,
    version: (current?.version ?? 0) + 1,
    evidence,
    practicalAssignmentId: practical as string | null,
    status: "pending",
    reviewReason: null,
    submittedAt: ctx.world.iso(),
    reviewedAt: null,
    reviewerMembershipId: null,
  };
  journal.entries.push(entry);
  journal.history.push({
    at: entry.submittedAt,
    kind: "submitted",
    byMembershipId: member.membershipId,
    entryId: entry.id,
    reason: null,
  });
  return noContent();
});

/** The journal as a spreadsheet: one row per entry version, Marathi and all, as written. */
export function journalCsv(journal: DemoJournal): string {
  const view = studentView(journal);
  return toCsv([
    [
      "Track",
      "SOP",
      "SOP key",
      "Version",
      "Status",
      "Submitted at",
      "Reviewed at",
      "Teacher's note",
      "Evidence",
    ],
    ...view.entries.map((e) => [
      trackLabel(e.trackKey),
      sopLabel(e.sopKey),
      e.sopKey,
      e.version,
      e.status,
      e.submittedAt,
      e.reviewedAt,
      e.reviewReason,
      e.evidence,
    ]),
  ]);
}

/** What the export answers the persona for a classroom, for tests that compare a saved file. */
export function journalCsvOf(
  world: DemoWorld,
  persona: Persona | null,
  classroomId: string,
): string | null {
  if (persona === null) return null;
  const appUserId = world.data.personas[persona];
  const member = world.data.memberships.find((m) => m.appUserId === appUserId);
  const journal = journalsArea(world).journals.find(
    (j) => j.membershipId === member?.membershipId && j.classroomId === classroomId,
  );
  return journal ? journalCsv(journal) : null;
}

export const exportJournal = studentOnly((ctx, _id, member) => {
  const journal = journalOf(ctx, member, false);
  if (!journal) return refusal(404, "NOT_FOUND");
  return rawReply(200, "text/csv; charset=utf-8", journalCsv(journal));
});
