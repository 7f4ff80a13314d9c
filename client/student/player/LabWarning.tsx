import { useEffect, useId, useRef } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";

/** Shown while the integrity monitor reports that the student left full screen. */
export function LabWarning({ exits, onReturn }: { exits: number; onReturn(): void }) {
  const { t } = useI18n();
  const titleId = useId();
  const bodyId = useId();
  const button = useRef<HTMLButtonElement>(null);
  useEffect(() => button.current?.focus(), []);
  return (
    <div className="vx-dialog-backdrop">
      <div
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={bodyId}
        className="vx-dialog"
        data-testid="lab-warning"
      >
        <h2 id={titleId} className="vx-dialog-title">
          {t("desktop.lab.leftTitle")}
        </h2>
        <div id={bodyId} className="vx-dialog-body vx-stack-tight">
          <p>{t("desktop.lab.leftBody", { count: exits })}</p>
          <p>{t("desktop.lab.notProctoring")}</p>
        </div>
        <div className="vx-dialog-actions">
          <button
            ref={button}
            type="button"
            className="vx-button vx-button--primary"
            onClick={onReturn}
          >
            {t("desktop.lab.return")}
          </button>
        </div>
      </div>
    </div>
  );
}
