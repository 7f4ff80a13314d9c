import { useCallback, useEffect, useRef, useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { Failure } from "../../core/result";
import type { RehearsalBlock, RehearsalState } from "../../core/service";
import type { RehearsalOps } from "./deps";
import { parseTime } from "../../core/i18n/dates";

export type { RehearsalBlock, RehearsalState };

export type BlockStatus = "notSubmitted" | "changed" | "submitted";

export function previewLeft(state: RehearsalState, elapsedMs: number): number {
  const ends = parseTime(state.previewEndsAt);
  const server = parseTime(state.serverTime);
  if (ends === null || server === null) return 0;
  return Math.max(0, ends - server - elapsedMs);
}

export function blockStatus(block: RehearsalBlock): BlockStatus {
  if (block.submittedAt === null) return "notSubmitted";
  return block.changedNotSubmitted > 0 ? "changed" : "submitted";
}

export interface Rehearsal {
  state: RehearsalState | null;
  previewMs: number;
  locked: boolean;
  error: Failure | null;
  sending: string | null;
  submit(sectionId: string): void;
}

// Follows the board-rehearsal state of one attempt: read on opening and after each newly
// confirmed save, and recomputed every second while the reading preview holds the answers.
export function useRehearsal(
  enabled: boolean,
  ops: RehearsalOps | undefined,
  schoolId: string,
  attemptId: string,
  lastAckAt: string | null,
  now: () => number,
): Rehearsal {
  const [on, setOn] = useState(enabled && ops !== undefined);
  const [held, setHeld] = useState<{ state: RehearsalState; readAt: number } | null>(null);
  const [error, setError] = useState<Failure | null>(null);
  const [sending, setSending] = useState<string | null>(null);
  const [, setTick] = useState(0);
  const latest = useRef(0);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const read = useCallback(async () => {
    if (!ops) return;
    const run = ++latest.current;
    const res = await ops.state(schoolId, attemptId);
    if (!alive.current || run !== latest.current) return;
    if (!res.ok) {
      if (res.error.code === "REHEARSAL_NOT_APPLICABLE") setOn(false);
      return;
    }
    setHeld({ state: res.value, readAt: now() });
  }, [ops, schoolId, attemptId, now]);

  useEffect(() => {
    if (!on) return;
    const soon = setTimeout(() => void read(), 0);
    return () => clearTimeout(soon);
  }, [on, read, lastAckAt]);

  const previewMs = held ? previewLeft(held.state, now() - held.readAt) : 0;
  const locked = held !== null && held.state.previewLocked && previewMs > 0;
  const waitingForUnlock = held !== null && held.state.previewLocked;

  useEffect(() => {
    if (!on || !waitingForUnlock) return;
    const timer = setInterval(() => {
      setTick((n) => n + 1);
      if (held && previewLeft(held.state, now() - held.readAt) <= 0) void read();
    }, 1000);
    return () => clearInterval(timer);
  }, [on, waitingForUnlock, held, now, read]);

  const submit = useCallback(
    (sectionId: string) => {
      if (!ops || sending !== null) return;
      setSending(sectionId);
      setError(null);
      void ops.submitBlock(schoolId, attemptId, sectionId).then((res) => {
        if (!alive.current) return;
        setSending(null);
        if (res.ok) {
          latest.current += 1;
          setHeld({ state: res.value, readAt: now() });
        } else setError(res.error);
      });
    },
    [ops, sending, schoolId, attemptId, now],
  );

  return {
    state: on ? (held?.state ?? null) : null,
    previewMs,
    locked: on && locked,
    error,
    sending,
    submit,
  };
}

export function RehearsalPanel({ rehearsal }: { rehearsal: Rehearsal }) {
  const { t, errorText, formatTime } = useI18n();
  const state = rehearsal.state;
  if (!state) return null;
  return (
    <section className="vx-card vx-stack" data-testid="rehearsal-blocks">
      <h2>{t("desktop.rehearsal.title")}</h2>
      <p className="vx-muted">{t("desktop.rehearsal.lead")}</p>
      {rehearsal.error ? (
        <p className="vx-notice vx-notice--danger" role="alert">
          {errorText(rehearsal.error.code)}
        </p>
      ) : null}
      {state.blocks.map((block) => {
        const status = blockStatus(block);
        const can = !rehearsal.locked && !state.closed && status !== "submitted";
        return (
          <div
            key={block.sectionId}
            className="vx-row"
            data-testid={`block-${block.sectionId}`}
            data-status={status}
          >
            <strong>{t("desktop.rehearsal.block", { section: block.sectionId })}</strong>
            <span>
              {t("desktop.rehearsal.answered", { answered: block.answered, count: block.items })}
            </span>
            <span>
              {status === "notSubmitted"
                ? t("desktop.rehearsal.notSubmitted")
                : status === "changed"
                  ? t("desktop.rehearsal.changed", { count: block.changedNotSubmitted })
                  : t("desktop.rehearsal.submittedAt", {
                      time: formatTime(block.submittedAt ?? ""),
                    })}
            </span>
            <button
              type="button"
              className={
                status === "submitted"
                  ? "vx-button vx-button--secondary"
                  : "vx-button vx-button--primary"
              }
              data-testid={`submit-block-${block.sectionId}`}
              disabled={!can || rehearsal.sending !== null}
              aria-busy={rehearsal.sending === block.sectionId || undefined}
              onClick={() => rehearsal.submit(block.sectionId)}
            >
              {t(
                status === "changed" ? "desktop.rehearsal.submitAgain" : "desktop.rehearsal.submit",
              )}
            </button>
          </div>
        );
      })}
    </section>
  );
}
