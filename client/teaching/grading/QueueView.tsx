import type { ReactNode } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { GradingQueue, GradingRow } from "../../core/service/catalogue/teacher";
import type { Tone } from "../ui/ToneChip";
import type { QueueEditorState } from "./queueEditor";

const NO_ACCESS = new Set(["PERMISSION_DENIED", "forbidden"]);

export const STATUS_TONE: Record<GradingRow["status"], Tone> = {
  graded: "success",
  pending: "warning",
  in_progress: "neutral",
  not_started: "neutral",
  offline: "neutral",
};

/**
 * The queue as a marking screen shows it: loading, the error page when the queue was lost, or
 * the queue with a refresh note and the error of a failed refresh above it.
 */
export function QueueView({
  state,
  reload,
  children,
}: {
  state: QueueEditorState;
  reload(): void;
  children: (queue: GradingQueue) => ReactNode;
}) {
  const { t, errorText } = useI18n();
  const { value, error, reading } = state;
  if (value === null && error !== null && error.code !== null && NO_ACCESS.has(error.code)) {
    return (
      <div className="vx-notice vx-notice--warning" role="note" data-testid="permission-note">
        {t("desktop.common.noAccess")}
      </div>
    );
  }
  const failure = error ? (
    <div className="vx-notice vx-notice--danger" role="alert">
      <p className="vx-notice__text">{errorText(error.code)}</p>
      <button type="button" className="vx-button vx-button--secondary" onClick={reload}>
        {t("desktop.common.retry")}
      </button>
    </div>
  ) : null;
  if (value === null) {
    return (
      failure ?? (
        <p className="vx-loading" role="status">
          {t("desktop.common.loading")}
        </p>
      )
    );
  }
  return (
    <>
      {reading ? (
        <p className="vx-loading" role="status">
          {t("desktop.common.loading")}
        </p>
      ) : null}
      {failure}
      {children(value)}
    </>
  );
}

/** A student's answer or a model answer, shown as text: it may hold code, never rendered. */
export function AnswerText({ text, testId }: { text: string; testId?: string }) {
  const lang = /[\u0900-\u097f]/.test(text) ? "mr" : "en";
  return (
    <pre className="vx-code-block vx-answer-text" data-testid={testId} lang={lang}>
      {text}
    </pre>
  );
}
