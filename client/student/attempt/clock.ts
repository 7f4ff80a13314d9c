import type { AttemptRecord } from "../../core/service";
import { parseTime } from "../../core/i18n/dates";

export function countdownText(ms: number): string {
  const s = Math.max(0, Math.ceil(ms / 1000));
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const sec = s % 60;
  const mm = String(m).padStart(2, "0");
  const ss = String(sec).padStart(2, "0");
  return h > 0 ? `${h}:${mm}:${ss}` : `${mm}:${ss}`;
}

export function deadlineWarning(
  previous: number | null,
  current: number | null,
): 30 | 10 | 5 | null {
  if (previous === null || current === null) return null;
  for (const n of [30, 10, 5] as const) {
    if (previous > n * 60000 && current <= n * 60000) return n;
  }
  return null;
}

export function isExamMode(
  attempt: Pick<AttemptRecord, "purpose" | "mode" | "expiresAt">,
): boolean {
  return (
    attempt.purpose === "assignment" || (attempt.mode === "full" && attempt.expiresAt !== null)
  );
}

// Milliseconds left on the service's clock: the local clock is only used through the offset.
export function remainingMs(
  expiresAt: string | null,
  localNow: number,
  offsetMs: number,
): number | null {
  const end = parseTime(expiresAt);
  if (end === null) return null;
  return Math.max(0, end - (localNow + offsetMs));
}
