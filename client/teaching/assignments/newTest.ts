import type { Result } from "../../core/result";
import { fail, ok } from "../../core/result";
import type { Assignment, RosterStudent } from "../../core/service/catalogue/records";
import type { NewAssignment } from "../../core/service/catalogue/teacher";
import { parseWholeNumber } from "../../core/ui/wholeNumber";
import { closingTime, openingOf, type OpeningChoice } from "./schedule";

export const STEPS = ["paper", "who", "when"] as const;
export type Step = (typeof STEPS)[number];
export type Need = "title" | "paper" | "class" | "students" | "future" | "window";

export const OPEN_FOR = { min: 1, max: 720, initial: "24" };
export const DURATION = { min: 1, max: 360, initial: "60" };
export const ATTEMPT_CHOICES = [1, 2, 3, 4, 5] as const;

export interface TestForm {
  title: string;
  paperId: string;
  instructions: string;
  classroomId: string;
  // Students the teacher unticked; every other active student of the class gets the test.
  excluded: ReadonlySet<string>;
  opening: OpeningChoice;
  openFor: string;
  duration: string;
  attempts: number;
  heldSolutions: boolean;
  boardRehearsal: boolean;
}

export function emptyForm(): TestForm {
  return {
    title: "",
    paperId: "",
    instructions: "",
    classroomId: "",
    excluded: new Set(),
    opening: { preset: "now", customText: "", fixedAt: null },
    openFor: OPEN_FOR.initial,
    duration: DURATION.initial,
    attempts: 1,
    heldSolutions: true,
    boardRehearsal: false,
  };
}

/** The students a roster offers: only active ones. */
export function offeredStudents(roster: readonly RosterStudent[]): RosterStudent[] {
  return roster.filter((s) => s.status === "active");
}

/** Who gets the test: every offered student the teacher did not untick. Null while loading. */
export function chosenRecipients(
  offered: readonly RosterStudent[] | null,
  excluded: ReadonlySet<string>,
): string[] {
  return (offered ?? []).filter((s) => !excluded.has(s.membershipId)).map((s) => s.membershipId);
}

export interface Schedule {
  opensAt: number;
  closesAt: number;
  durationMinutes: number;
}

/** The schedule the form describes at `now`, or null when a part of it is not valid. */
export function scheduleOf(form: TestForm, now: number): Schedule | null {
  const opensAt = openingOf(form.opening, now);
  const hours = parseWholeNumber(form.openFor, OPEN_FOR.min, OPEN_FOR.max);
  const minutes = parseWholeNumber(form.duration, DURATION.min, DURATION.max);
  if (opensAt === null || hours === null || minutes === null) return null;
  return { opensAt, closesAt: closingTime(opensAt, hours), durationMinutes: minutes };
}

/** Whether the window is shorter than one attempt's time limit (only when both are valid). */
export function windowTooShort(form: TestForm): boolean {
  const hours = parseWholeNumber(form.openFor, OPEN_FOR.min, OPEN_FOR.max);
  const minutes = parseWholeNumber(form.duration, DURATION.min, DURATION.max);
  return hours !== null && minutes !== null && hours * 60 < minutes;
}

/** The one thing a step still needs, checked in a fixed order; null when it is complete. */
export function needOf(
  step: Step,
  form: TestForm,
  recipients: readonly string[],
  now: number,
): Need | null {
  switch (step) {
    case "paper":
      if (form.paperId === "") return "paper";
      return form.title.trim() === "" ? "title" : null;
    case "who":
      if (form.classroomId === "") return "class";
      return recipients.length === 0 ? "students" : null;
    case "when":
      if (scheduleOf(form, now) === null) return "future";
      return windowTooShort(form) ? "window" : null;
  }
}

export function firstNeed(form: TestForm, recipients: readonly string[], now: number): Need | null {
  for (const step of STEPS) {
    const need = needOf(step, form, recipients, now);
    if (need) return need;
  }
  return null;
}

/** A draft whose creation went through but whose student list did not. */
export interface PendingDraft {
  assignmentId: string;
  revision: number;
  recipientIds: readonly string[];
}

export interface SaveDeps {
  schoolId: string;
  createAssignment(schoolId: string, request: NewAssignment): Promise<Result<Assignment>>;
  assignment(schoolId: string, assignmentId: string): Promise<Result<Assignment>>;
  setRecipients(
    schoolId: string,
    assignmentId: string,
    expectedRevision: number,
    membershipIds: string[],
  ): Promise<Result<Assignment>>;
}

const sameSet = (a: readonly string[], b: readonly string[]) =>
  a.length === b.length && a.every((id) => b.includes(id));

/**
 * Saves the form as a draft class test: creates it, then stores its students. When an earlier
 * save created the draft but lost the list, only the list is sent again, on a fresh read of the
 * draft, so a retry never makes a second class test. `onPending` follows the half-saved draft:
 * set when the list fails, null once it is stored or the draft can no longer take it.
 */
export async function saveDraft(
  deps: SaveDeps,
  form: TestForm,
  recipients: readonly string[],
  pending: PendingDraft | null,
  now: number,
  onPending: (pending: PendingDraft | null) => void,
): Promise<Result<Assignment | null>> {
  let draft = pending;
  if (draft) {
    const read = await deps.assignment(deps.schoolId, draft.assignmentId);
    if (!read.ok) {
      // Gone: nothing is left to finish, and the form is free again.
      if (read.error.code === "NOT_FOUND") onPending(null);
      return read;
    }
    if (read.value.state !== "draft") {
      onPending(null);
      return fail("ASSIGNMENT_NOT_DRAFT", 409);
    }
    const stored = read.value.recipients.map((r) => r.membershipId);
    if (sameSet(stored, draft.recipientIds)) {
      onPending(null);
      return ok(read.value);
    }
    draft = { ...draft, revision: read.value.revision };
  } else {
    // "Now" moves with the clock; the other choices keep the time shown, if still in the future.
    const schedule = scheduleOf(form, now);
    if (schedule === null || windowTooShort(form)) return fail("VALIDATION_FAILED", 400);
    const created = await deps.createAssignment(deps.schoolId, {
      classroomId: form.classroomId,
      paperId: form.paperId,
      title: form.title.trim(),
      instructions: form.instructions.trim(),
      opensAt: new Date(schedule.opensAt).toISOString(),
      closesAt: new Date(schedule.closesAt).toISOString(),
      durationMinutes: schedule.durationMinutes,
      attemptLimit: form.attempts,
      heldSolutions: form.heldSolutions,
      boardRehearsal: form.boardRehearsal,
    });
    if (!created.ok) return created;
    draft = {
      assignmentId: created.value.id,
      revision: created.value.revision,
      recipientIds: [...recipients],
    };
    onPending(draft);
  }
  const listed = await deps.setRecipients(deps.schoolId, draft.assignmentId, draft.revision, [
    ...draft.recipientIds,
  ]);
  if (!listed.ok) {
    if (listed.error.code === "ASSIGNMENT_NOT_DRAFT" || listed.error.code === "NOT_FOUND") {
      onPending(null);
    } else {
      onPending(draft);
    }
    return listed;
  }
  onPending(null);
  return ok(listed.value);
}
