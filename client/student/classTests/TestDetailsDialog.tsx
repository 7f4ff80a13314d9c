import { useId, useRef } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Dialog } from "../../core/ui/Dialog";
import type { ClassTestSummary } from "./status";
import { classTestAction, windowText } from "./status";

export function durationText(test: ClassTestSummary, t: ReturnType<typeof useI18n>["t"]): string {
  return test.extraMinutes > 0
    ? t("desktop.tests.durationExtra", { minutes: test.durationMinutes, extra: test.extraMinutes })
    : t("desktop.tests.duration", { minutes: test.durationMinutes });
}

export interface TestDetailsDialogProps {
  test: ClassTestSummary;
  busy: boolean;
  onStart(): void;
  onTour(): void;
  onClose(): void;
}

/** A test's terms before it is started; the only place a new attempt is created from the list. */
export function TestDetailsDialog({
  test,
  busy,
  onStart,
  onTour,
  onClose,
}: TestDetailsDialogProps) {
  const { t, formatDateTime } = useI18n();
  const titleId = useId();
  const close = useRef<HTMLButtonElement>(null);
  const action = classTestAction(test);
  return (
    <Dialog testId="test-details" labelledBy={titleId} onCancel={onClose} initialFocus={close}>
      <h2 id={titleId} className="vx-dialog-title">
        {test.title}
      </h2>
      <dl className="vx-dialog-body vx-stack-tight">
        <dt>{t("desktop.table.window")}</dt>
        <dd>{windowText(test, t, formatDateTime)}</dd>
        <dt>{t("desktop.table.duration")}</dt>
        <dd>{durationText(test, t)}</dd>
        <dt>{t("desktop.table.questions")}</dt>
        <dd>{test.items}</dd>
        <dt>{t("desktop.home.details.instructions")}</dt>
        <dd className="vx-prose">
          {test.instructions.trim() === "" ? t("desktop.tests.none") : test.instructions}
        </dd>
      </dl>
      <p>
        {t("desktop.home.details.attempts", {
          used: test.attemptsUsed,
          limit: test.attemptLimit,
        })}
      </p>
      <p className="vx-muted">{t("mobile.tests.timerNote")}</p>
      <p className="vx-muted">{t("classTest.instructions.noFeedback")}</p>
      <div className="vx-dialog-actions">
        <button type="button" className="vx-button vx-button--ghost" onClick={onTour}>
          {t("practice.tour.replay")}
        </button>
        {action ? (
          <button
            type="button"
            className="vx-button vx-button--primary"
            data-testid="details-start"
            disabled={busy}
            aria-busy={busy || undefined}
            onClick={onStart}
          >
            {t(action === "resume" ? "desktop.tests.resume" : "desktop.tests.start")}
          </button>
        ) : null}
        <button
          ref={close}
          type="button"
          className="vx-button vx-button--secondary"
          onClick={onClose}
        >
          {t("desktop.common.close")}
        </button>
      </div>
    </Dialog>
  );
}
