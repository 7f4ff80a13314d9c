import { useEffect, useId, useRef, useState } from "react";
import type { KeyboardEvent, ReactNode } from "react";
import { useI18n } from "../i18n/I18nProvider";

export interface ConfirmDialogProps {
  testId: string;
  title: string;
  body: ReactNode;
  confirmLabel: string;
  /** Danger styling, and the first focus goes to Cancel so Enter cannot destroy by accident. */
  destructive?: boolean;
  busy?: boolean;
  /** The confirm button's test id where a screen names it; `{testId}-confirm` otherwise. */
  confirmTestId?: string;
  /** For an action that cannot be called back once sent. */
  cancelDisabled?: boolean;
  onConfirm(): void;
  onCancel(): void;
}

/** Shown while rendered; the caller mounts it to ask and unmounts it when answered. */
export function ConfirmDialog({
  testId,
  title,
  body,
  confirmLabel,
  destructive = false,
  busy = false,
  confirmTestId,
  cancelDisabled = false,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  const { t } = useI18n();
  const titleId = useId();
  const bodyId = useId();
  const cancelRef = useRef<HTMLButtonElement>(null);
  const confirmRef = useRef<HTMLButtonElement>(null);
  // Focus moves once, when the dialog appears, and goes back where it was when it closes.
  const [focusCancel] = useState(destructive);

  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    (focusCancel ? cancelRef.current : confirmRef.current)?.focus();
    return () => previous?.focus();
  }, [focusCancel]);

  function onKeyDown(event: KeyboardEvent<HTMLDivElement>) {
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      if (!cancelDisabled) onCancel();
      return;
    }
    if (event.key === "Tab") {
      // Keep focus on the two buttons while the dialog is open.
      const buttons = [cancelRef.current, confirmRef.current].filter(
        (button): button is HTMLButtonElement => button !== null && !button.disabled,
      );
      if (buttons.length === 0) return;
      const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
      const next = event.shiftKey
        ? at <= 0
          ? buttons.length - 1
          : at - 1
        : (at + 1) % buttons.length;
      event.preventDefault();
      buttons[next]?.focus();
    }
  }

  return (
    <div className="vx-dialog-backdrop">
      <div
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={bodyId}
        className="vx-dialog"
        data-testid={testId}
        onKeyDown={onKeyDown}
      >
        <h2 id={titleId} className="vx-dialog__title">
          {title}
        </h2>
        <div id={bodyId} className="vx-dialog__body">
          {body}
        </div>
        <div className="vx-dialog__actions">
          <button
            ref={cancelRef}
            type="button"
            className="vx-button vx-button--secondary"
            data-testid={`${testId}-cancel`}
            disabled={cancelDisabled}
            onClick={onCancel}
          >
            {t("desktop.common.cancel")}
          </button>
          <button
            ref={confirmRef}
            type="button"
            className={destructive ? "vx-button vx-button--danger" : "vx-button vx-button--primary"}
            data-testid={confirmTestId ?? `${testId}-confirm`}
            disabled={busy}
            aria-busy={busy || undefined}
            onClick={onConfirm}
          >
            {confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
