import type { Result } from "../../core/result";
import { ok } from "../../core/result";
import { grantFor, writerGrantKey } from "../attempt/records";
import { bounded } from "../sync/store";
import type { AnswerStore } from "../sync/store";
import { keepStartedView } from "../player/startHandoff";
import type { ApiSlice } from "../../core/service";

export interface StartDeps {
  api: ApiSlice<{ student: "startAssignment" }>;
  store: AnswerStore;
  schoolId: string;
  membershipId: string | null;
}

/**
 * Starts a class test and stores the writer grant the start handed out. This runs to its end even
 * when the student has left the list meanwhile: the lease was given to this device, and dropping
 * it would leave the only device read-only. When the grant cannot be stored the start's view is
 * kept for the player, which opens with it and keeps retrying the grant.
 */
export async function startClassTest(
  deps: StartDeps,
  assignmentId: string,
): Promise<Result<string>> {
  const view = await deps.api.student.startAssignment(deps.schoolId, assignmentId);
  if (!view.ok) return view;
  const attempt = view.value.attempt;
  if (
    view.value.writerGranted &&
    attempt.purpose === "assignment" &&
    attempt.state === "in_progress"
  ) {
    const grant = grantFor(view.value, deps.schoolId, deps.membershipId);
    const stored = await bounded(() =>
      deps.store.set(writerGrantKey(attempt.id), JSON.stringify(grant)),
    );
    if (!stored.ok) keepStartedView(deps.schoolId, deps.membershipId, view.value);
  }
  return ok(attempt.id);
}
