import { useId, useRef, useSyncExternalStore } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Dialog } from "../../core/ui/Dialog";
import type { LabMonitor, LabMonitorState } from "./monitor";

const inactive: LabMonitorState = { active: false, warning: false, exits: 0, storageFailed: false };

/** The monitor's state, following every change; inactive without a monitor. */
export function useLabMonitorState(monitor: LabMonitor | null): LabMonitorState {
  return useSyncExternalStore(
    (onChange) => monitor?.subscribe(() => onChange()) ?? (() => undefined),
    () => monitor?.snapshot() ?? inactive,
  );
}

/** Tells the student, while the monitor runs, that lab mode uses the full screen and watches nothing. */
export function LabModeNotice({ state }: { state: LabMonitorState }) {
  const { t } = useI18n();
  if (!state.active) return null;
  return (
    <div className="vx-notice vx-notice--info" role="note">
      <p data-testid="lab-mode">{t("desktop.lab.active")}</p>
      <p className="vx-muted">{t("desktop.lab.notProctoring")}</p>
    </div>
  );
}

export interface LabWarningDialogProps {
  exits: number;
  onReturn(): void;
}

/** Shown while the monitor reports the warning; the only way on is back to full screen. */
export function LabWarningDialog({ exits, onReturn }: LabWarningDialogProps) {
  const { t } = useI18n();
  const button = useRef<HTMLButtonElement>(null);
  const titleId = useId();
  const bodyId = useId();

  // Escape does what the button does; the warning never holds the student.
  return (
    <Dialog
      testId="lab-warning"
      role="alertdialog"
      labelledBy={titleId}
      describedBy={bodyId}
      onCancel={onReturn}
      initialFocus={button}
    >
      <h2 id={titleId} className="vx-dialog-title">
        {t("desktop.lab.leftTitle")}
      </h2>
      <div id={bodyId} className="vx-dialog-body">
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
    </Dialog>
  );
}
