import type { ReactNode } from "react";
import { useI18n } from "../i18n/I18nProvider";

export interface FormActionsProps {
  /** The submit button's text. */
  submit: ReactNode;
  testId?: string;
  /** False while the form cannot be sent yet. */
  ready?: boolean;
  /** While the form is being sent: both buttons rest and the submit says it is busy. */
  busy?: boolean;
  /** A destructive submit is styled as danger. */
  danger?: boolean;
  /** Ids of text that explains why the form cannot be sent yet. */
  describedBy?: string;
  /** Adds a Cancel button after the submit. */
  onCancel?(): void;
  cancelTestId?: string;
  /** Further buttons, after the others. */
  children?: ReactNode;
}

/** A form's row of buttons: its submit, then Cancel when the form can be left. */
export function FormActions({
  submit,
  testId,
  ready = true,
  busy = false,
  danger = false,
  describedBy,
  onCancel,
  cancelTestId,
  children,
}: FormActionsProps) {
  const { t } = useI18n();
  return (
    <div className="vx-cluster">
      <button
        type="submit"
        className={`vx-button ${danger ? "vx-button--danger" : "vx-button--primary"}`}
        data-testid={testId}
        disabled={!ready || busy}
        aria-busy={busy || undefined}
        aria-describedby={describedBy}
      >
        {submit}
      </button>
      {onCancel ? (
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid={cancelTestId}
          disabled={busy}
          onClick={onCancel}
        >
          {t("desktop.common.cancel")}
        </button>
      ) : null}
      {children}
    </div>
  );
}
