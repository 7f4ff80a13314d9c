import { ok, type Result } from "../../core/result";
import type { ApiSlice } from "../../core/service";
import type { Practical } from "./model";

export interface SubmitDeps {
  schoolId: string;
  api: ApiSlice<{ student: "submitPractical" }>;
  /** Reads the practicals again and shows them; null when the read failed. */
  reread(): Promise<Practical[] | null>;
}

export interface Submitted {
  late: boolean;
  /** The evidence had reached the service before this submission. */
  already: boolean;
}

/**
 * Sends the evidence once and reads the practicals again whatever happens. An answer lost on the
 * way (time-out, offline, a server fault) may hide a submission that landed: the re-read tells,
 * and a landed one counts as sent.
 */
export async function submitEvidence(
  deps: SubmitDeps,
  assignmentId: string,
  evidence: string,
): Promise<Result<Submitted>> {
  const sent = await deps.api.student.submitPractical(deps.schoolId, assignmentId, evidence);
  const fresh = await deps.reread();
  if (sent.ok) return ok({ late: sent.value.late, already: false });
  const landed = fresh?.find((p) => p.id === assignmentId)?.submittedAt != null;
  if (sent.error.code === "PRACTICAL_ALREADY_SUBMITTED" || landed) {
    const practical = fresh?.find((p) => p.id === assignmentId);
    return ok({
      late: practical?.late ?? false,
      already: sent.error.code === "PRACTICAL_ALREADY_SUBMITTED",
    });
  }
  return sent;
}
