import { useId, useRef } from "react";
import type { ReactNode } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import { Dialog } from "../../core/ui/Dialog";

export interface ReasonDialogProps {
  testId: string;
  title: string;
  body: ReactNode;
  reasonLabel: string;
  reasonTestId: string;
  reason: string;
  maxLength: number;
  onReason(text: string): void;
  confirmLabel: string;
  canConfirm: boolean;
  destructive: boolean;
  busy: boolean;
  /** The failure of the last try, shown inside the dialog so the reason stays in view. */
  error: ReactNode;
  onConfirm(): void;
  onCancel(): void;
}

/** An alert dialog that asks for a reason before a sensitive change. */
export function ReasonDialog(props: ReasonDialogProps) {
  const { t } = useI18n();
  const titleId = useId();
  const bodyId = useId();
  const field = useRef<HTMLTextAreaElement>(null);
  const { onCancel } = props;

  return (
    <Dialog
      testId={props.testId}
      role="alertdialog"
      labelledBy={titleId}
      describedBy={bodyId}
      className="vx-stack"
      onCancel={onCancel}
      initialFocus={field}
    >
      <h2 id={titleId} className="vx-dialog__title">
        {props.title}
      </h2>
      <p id={bodyId} className="vx-dialog__body">
        {props.body}
      </p>
      <Field label={props.reasonLabel}>
        {(control) => (
          <textarea
            {...control}
            ref={field}
            data-testid={props.reasonTestId}
            rows={3}
            maxLength={props.maxLength}
            value={props.reason}
            readOnly={props.busy}
            onChange={(event) => props.onReason(event.target.value)}
          />
        )}
      </Field>
      {props.error}
      <div className="vx-dialog__actions">
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid={`${props.testId}-cancel`}
          onClick={onCancel}
        >
          {t("desktop.common.cancel")}
        </button>
        <button
          type="button"
          className={
            props.destructive ? "vx-button vx-button--danger" : "vx-button vx-button--primary"
          }
          data-testid={`${props.testId}-confirm`}
          disabled={!props.canConfirm || props.busy}
          aria-busy={props.busy || undefined}
          onClick={props.onConfirm}
        >
          {props.confirmLabel}
        </button>
      </div>
    </Dialog>
  );
}
