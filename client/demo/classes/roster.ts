import type { RosterBatch, RosterRow } from "../../core/service/catalogue/workspace";
import { isRecord, json, refusal, type DemoReply } from "../http";
import { isIsoDate } from "../dates";
import type { RouteContext } from "../routes/route";
import type { DemoMembership } from "../world/types";
import type { DemoWorld } from "../world/world";
import { classesOf, ROLL_MAX, rollsHeldIn, type StoredBatch } from "./state";
import { freeUsername, usernameBase } from "./usernames";
import { expectedRevisionOf, missingRevision, revisionConflict } from "../revision";

const ROWS_MAX = 1000;
const NAME_MAX = 80;
const ADULT_YEARS = 18;

type Issue =
  | "ROSTER_ROLL_INVALID"
  | "ROSTER_NAME_INVALID"
  | "ROSTER_DOB_INVALID"
  | "ROSTER_DUPLICATE_ROLL"
  | "ROSTER_USERNAME_UNAVAILABLE";

function readRow(value: unknown): RosterRow | null {
  if (!isRecord(value)) return null;
  const { rollNumber, displayName, dateOfBirth } = value;
  if (rollNumber !== null && !Number.isInteger(rollNumber)) return null;
  if (typeof displayName !== "string") return null;
  if (dateOfBirth !== null && typeof dateOfBirth !== "string") return null;
  return { rollNumber: rollNumber as number | null, displayName, dateOfBirth };
}

// A real calendar day written YYYY-MM-DD, not in the future.
function isBirthDate(text: string | null, now: number): boolean {
  return isIsoDate(text) && Date.parse(`${text}T00:00:00Z`) <= now;
}

function ageOn(dateOfBirth: string, now: number): number {
  const born = new Date(`${dateOfBirth}T00:00:00Z`);
  const today = new Date(now);
  let years = today.getUTCFullYear() - born.getUTCFullYear();
  const before =
    today.getUTCMonth() < born.getUTCMonth() ||
    (today.getUTCMonth() === born.getUTCMonth() && today.getUTCDate() < born.getUTCDate());
  if (before) years -= 1;
  return years;
}

function issueOf(row: RosterRow, now: number): Issue | null {
  if (row.rollNumber === null || row.rollNumber < 1 || row.rollNumber > ROLL_MAX)
    return "ROSTER_ROLL_INVALID";
  const name = row.displayName.trim();
  if (name === "" || name.length > NAME_MAX) return "ROSTER_NAME_INVALID";
  if (!isBirthDate(row.dateOfBirth, now)) return "ROSTER_DOB_INVALID";
  if (usernameBase(name) === null) return "ROSTER_USERNAME_UNAVAILABLE";
  return null;
}

function stored(world: DemoWorld, importId: string | undefined): StoredBatch | undefined {
  return importId === undefined ? undefined : classesOf(world).imports.get(importId);
}

function answer(entry: StoredBatch, status = 200): DemoReply {
  return json(status, structuredClone(entry.batch));
}

export function stage({ world, body }: RouteContext): DemoReply {
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["classroomId", "rows"]);
  const room = world.data.classrooms.find((c) => c.id === body.classroomId);
  if (!room) return refusal(400, "VALIDATION_FAILED", ["classroomId"]);
  const year = world.data.academicYears.find((y) => y.id === room.academicYearId);
  if (year?.status === "closed") return refusal(409, "ACADEMIC_YEAR_CLOSED");
  if (!Array.isArray(body.rows) || body.rows.length === 0)
    return refusal(400, "VALIDATION_FAILED", ["rows"]);
  if (body.rows.length > ROWS_MAX) return refusal(400, "ROW_LIMIT_EXCEEDED");
  const sent = body.rows.map(readRow);
  if (sent.some((row) => row === null)) return refusal(400, "VALIDATION_FAILED", ["rows"]);
  const rows = sent as RosterRow[];
  const batch: RosterBatch = {
    id: world.newId("imp"),
    classroomId: room.id,
    status: "staged",
    revision: 1,
    createdAt: world.iso(),
    totals: { rows: rows.length },
    rows: rows.map((row, index) => ({
      rowNumber: index + 1,
      displayName: row.displayName.trim(),
      rollNumber: row.rollNumber,
      username: null,
      membershipId: null,
      state: "staged",
      issueCode: null,
    })),
  };
  const entry = { batch, sent: rows };
  classesOf(world).imports.set(batch.id, entry);
  return answer(entry, 201);
}

export function check({ world, params, body }: RouteContext): DemoReply {
  const entry = stored(world, params.importId);
  if (!entry) return refusal(404, "NOT_FOUND");
  const expected = expectedRevisionOf(body);
  if (expected === null) return missingRevision();
  const { batch, sent } = entry;
  if (expected !== batch.revision) return revisionConflict();
  if (batch.status !== "staged") return refusal(409, "IMPORT_STATE_INVALID");
  const now = world.now();
  const taken = rollsHeldIn(world, batch.classroomId);
  const seen = new Set<number>();
  batch.rows.forEach((row, index) => {
    const roll = sent[index]!.rollNumber;
    let issue = issueOf(sent[index]!, now);
    if (issue === null && (taken.has(roll!) || seen.has(roll!))) issue = "ROSTER_DUPLICATE_ROLL";
    if (roll !== null) seen.add(roll);
    row.state = issue === null ? "validated" : "invalid";
    row.issueCode = issue;
  });
  if (batch.rows.every((row) => row.state === "validated")) batch.status = "validated";
  batch.revision += 1;
  return answer(entry);
}

function enrol(
  world: DemoWorld,
  entry: StoredBatch,
  index: number,
  username: string,
): DemoMembership {
  const row = entry.sent[index]!;
  const now = world.now();
  const adult = ageOn(row.dateOfBirth!, now) >= ADULT_YEARS;
  const appUserId = world.newId("usr");
  world.data.accounts.push({
    appUserId,
    accountKind: "student",
    displayName: row.displayName.trim(),
    username,
    preferredLocale: null,
    // A temporary password must be replaced at the first sign-in.
    gate: "PASSWORD_CHANGE_REQUIRED",
    consentState: adult ? "acceptance_required" : "pending",
    currentNoticeId: world.data.notices[0]?.id ?? null,
    examTourCompletedAt: null,
  });
  const membership: DemoMembership = {
    membershipId: world.newId("mem"),
    appUserId,
    schoolId: world.data.school.schoolId,
    role: "student",
    capabilities: [],
    status: "active",
    mfaRequired: false,
    rollNumber: row.rollNumber,
    classroomIds: [entry.batch.classroomId],
    revision: 1,
  };
  world.data.memberships.push(membership);
  return membership;
}

// Committing twice is safe: rows that already have an account are left as they are, so a retry
// after a lost answer, or after a partial commit, only creates what is missing.
export function commit({ world, params }: RouteContext): DemoReply {
  const entry = stored(world, params.importId);
  if (!entry) return refusal(404, "NOT_FOUND");
  const { batch } = entry;
  if (batch.status === "completed") return answer(entry);
  if (batch.status === "staged") return refusal(409, "IMPORT_NOT_VALIDATED");
  const state = classesOf(world);
  const pending = batch.rows.filter((row) => row.membershipId === null);
  const allowed = state.partialCommit ? Math.ceil(pending.length / 2) : pending.length;
  const usernames = new Set(world.data.accounts.map((a) => a.username));
  const taken = rollsHeldIn(world, batch.classroomId);
  pending.forEach((row, order) => {
    const index = row.rowNumber - 1;
    const base = usernameBase(row.displayName);
    const username =
      base === null || order >= allowed ? null : freeUsername(base, (n) => usernames.has(n));
    // Another import may have taken the roll number since this one was checked.
    if (row.rollNumber !== null && taken.has(row.rollNumber)) {
      row.state = "failed";
      row.issueCode = "ROSTER_DUPLICATE_ROLL";
      return;
    }
    if (username === null) {
      row.state = "failed";
      row.issueCode = "ROSTER_USERNAME_UNAVAILABLE";
      return;
    }
    usernames.add(username);
    const membership = enrol(world, entry, index, username);
    taken.add(row.rollNumber!);
    row.state = "active";
    row.issueCode = null;
    row.username = username;
    row.membershipId = membership.membershipId;
  });
  batch.status = batch.rows.every((row) => row.membershipId !== null) ? "completed" : "partial";
  batch.revision += 1;
  return answer(entry);
}

// No 0/O or 1/l/i: the password is read off paper and typed by a student.
const PASSWORD_LETTERS = "abcdefghjkmnpqrstuvwxyz23456789";

function temporaryPassword(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(12));
  const chars = [...bytes].map((b) => PASSWORD_LETTERS[b % PASSWORD_LETTERS.length]);
  return [chars.slice(0, 4), chars.slice(4, 8), chars.slice(8)].map((g) => g.join("")).join("-");
}

export function slips({ world, params, body }: RouteContext): DemoReply {
  const entry = stored(world, params.importId);
  if (!entry) return refusal(404, "NOT_FOUND");
  const { batch } = entry;
  if (batch.status !== "completed" && batch.status !== "partial")
    return refusal(409, "ROSTER_NOT_READY");
  const asked = isRecord(body) ? body.rowNumbers : undefined;
  const withAccounts = batch.rows.filter((row) => row.membershipId !== null);
  let chosen = withAccounts;
  if (asked !== null && asked !== undefined) {
    const valid =
      Array.isArray(asked) && asked.every((n) => withAccounts.some((row) => row.rowNumber === n));
    if (!valid) return refusal(400, "VALIDATION_FAILED", ["rowNumbers"]);
    chosen = withAccounts.filter((row) => (asked as unknown[]).includes(row.rowNumber));
  }
  const issues = classesOf(world).passwordIssues;
  const slips = chosen.map((row) => {
    issues.set(row.membershipId!, (issues.get(row.membershipId!) ?? 0) + 1);
    return {
      rowNumber: row.rowNumber,
      displayName: row.displayName,
      username: row.username!,
      temporaryPassword: temporaryPassword(),
    };
  });
  const failedRows = batch.rows
    .filter((row) => row.membershipId === null)
    .map(({ rowNumber, displayName, issueCode }) => ({ rowNumber, displayName, issueCode }));
  return json(200, { slips, failedRows });
}
