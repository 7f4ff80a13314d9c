import { useId, useRef } from "react";
import type { ReactNode } from "react";
import { useI18n } from "../i18n/I18nProvider";
import { Dialog } from "./Dialog";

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

  return (
    <Dialog
      testId={testId}
      role="alertdialog"
      labelledBy={titleId}
      describedBy={bodyId}
      onCancel={cancelDisabled ? undefined : onCancel}
      initialFocus={destructive ? cancelRef : confirmRef}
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
    </Dialog>
  );
}
