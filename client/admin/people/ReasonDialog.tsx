import { useEffect, useId, useRef } from "react";
import type { KeyboardEvent, ReactNode } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";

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

const FOCUSABLE = "button:not(:disabled), textarea:not(:disabled), input:not(:disabled)";

/** An alert dialog that asks for a reason before a sensitive change. */
export function ReasonDialog(props: ReasonDialogProps) {
  const { t } = useI18n();
  const titleId = useId();
  const bodyId = useId();
  const fieldId = useId();
  const box = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLTextAreaElement>(null);
  const { onCancel } = props;

  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    field.current?.focus();
    return () => previous?.focus();
  }, []);

  function onKeyDown(event: KeyboardEvent<HTMLDivElement>) {
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      onCancel();
      return;
    }
    if (event.key !== "Tab" || !box.current) return;
    // Focus stays inside the dialog while it is open.
    const items = [...box.current.querySelectorAll<HTMLElement>(FOCUSABLE)];
    if (items.length === 0) return;
    const at = items.indexOf(document.activeElement as HTMLElement);
    const next = event.shiftKey ? (at <= 0 ? items.length - 1 : at - 1) : (at + 1) % items.length;
    event.preventDefault();
    items[next]?.focus();
  }

  return (
    <div className="vx-dialog-backdrop">
      <div
        ref={box}
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={bodyId}
        className="vx-dialog vx-stack"
        data-testid={props.testId}
        onKeyDown={onKeyDown}
      >
        <h2 id={titleId} className="vx-dialog__title">
          {props.title}
        </h2>
        <p id={bodyId} className="vx-dialog__body">
          {props.body}
        </p>
        <div className="vx-field">
          <label className="vx-field-label" htmlFor={fieldId}>
            {props.reasonLabel}
          </label>
          <textarea
            ref={field}
            id={fieldId}
            className="vx-field-control"
            data-testid={props.reasonTestId}
            rows={3}
            maxLength={props.maxLength}
            value={props.reason}
            readOnly={props.busy}
            onChange={(event) => props.onReason(event.target.value)}
          />
        </div>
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
      </div>
    </div>
  );
}
