import { useId, useRef, useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Dialog } from "../../core/ui/Dialog";

const steps = [
  "practice.tour.step1",
  "practice.tour.step2",
  "practice.tour.step3",
  "practice.tour.step4",
  "practice.tour.step5",
] as const;

/** The exam player tour; finishing, skipping or closing it records completion once. */
export function ExamTour({ onDone }: { onDone(): void }) {
  const { t } = useI18n();
  const [step, setStep] = useState(0);
  const titleId = useId();
  const next = useRef<HTMLButtonElement>(null);
  const last = step === steps.length - 1;
  return (
    <Dialog testId="exam-tour" labelledBy={titleId} onCancel={onDone} initialFocus={next}>
      <h2 id={titleId} className="vx-dialog-title">
        {t("practice.tour.title")}
      </h2>
      <div className="vx-dialog-body vx-stack-tight">
        <p className="vx-muted">
          {t("practice.tour.progress", { step: step + 1, total: steps.length })}
        </p>
        <p>{t(steps[step]!)}</p>
      </div>
      <div className="vx-dialog-actions">
        <button type="button" className="vx-button vx-button--ghost" onClick={onDone}>
          {t("practice.tour.skip")}
        </button>
        <button
          ref={next}
          type="button"
          className="vx-button vx-button--primary"
          onClick={() => (last ? onDone() : setStep((s) => s + 1))}
        >
          {t(last ? "practice.tour.finish" : "practice.tour.next")}
        </button>
      </div>
    </Dialog>
  );
}
