import type { MessageKey } from "../../core/i18n/catalog";
import type { StudentAssignment } from "../../core/service";

/** One entry of the student's class tests, as the catalogue reads it. */
export type ClassTestSummary = StudentAssignment;

export type ClassTestStatus = "open" | "upcoming" | "closed" | "submitted" | "cancelled";

function hasOpenAttempt(t: Pick<ClassTestSummary, "openAttemptId">): boolean {
  return typeof t.openAttemptId === "string" && t.openAttemptId !== "";
}

// An attempt in progress is always resumable, whatever the window says: the window can read
// closed while the attempt's own time still runs (extra time, a window that closed after the
// start), and only the attempt itself knows when it ends.
export function classTestStatus(t: ClassTestSummary): ClassTestStatus {
  if (hasOpenAttempt(t)) return "open";
  switch (t.window) {
    case "open":
      return t.attemptsUsed >= t.attemptLimit ? "submitted" : "open";
    case "not_open":
      return "upcoming";
    case "cancelled":
      return "cancelled";
    case "closed":
      return t.attemptsUsed > 0 ? "submitted" : "closed";
  }
}

export type ClassTestAction = "resume" | "start" | null;

export function classTestAction(t: ClassTestSummary): ClassTestAction {
  if (hasOpenAttempt(t)) return "resume";
  return t.window === "open" && t.attemptsUsed < t.attemptLimit ? "start" : null;
}

export const statusKey: Record<ClassTestStatus, MessageKey> = {
  open: "desktop.status.open",
  upcoming: "desktop.status.upcoming",
  closed: "desktop.status.closed",
  submitted: "desktop.status.submitted",
  cancelled: "desktop.status.cancelled",
};

export function windowText(
  t: Pick<ClassTestSummary, "window" | "opensAt" | "closesAt">,
  text: (key: MessageKey, values?: Record<string, string>) => string,
  formatDateTime: (v: string) => string,
): string {
  switch (t.window) {
    case "open":
      return text("desktop.window.closes", { at: formatDateTime(t.closesAt) });
    case "not_open":
      return text("desktop.window.opens", { at: formatDateTime(t.opensAt) });
    default:
      return text("desktop.window.ended");
  }
}
