import { useEffect, useLayoutEffect, useRef } from "react";
import type { KeyboardEvent, MouseEvent, ReactNode, RefObject } from "react";

const FOCUSABLE =
  'button:not([disabled]), a[href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export interface DialogProps {
  testId: string;
  /** "alertdialog" for questions that interrupt (confirmations, warnings). */
  role?: "dialog" | "alertdialog";
  /** The id of the visible title; or `label` when the dialog has none. */
  labelledBy?: string;
  label?: string;
  describedBy?: string;
  /** Classes of the card inside the dialog (`vx-dialog` is always there). */
  className?: string;
  /** Opens near the top of the window instead of its middle (search-like dialogs). */
  placement?: "center" | "top";
  /**
   * Escape, and a click on the backdrop when `dismissOnBackdrop`. Without it the dialog can only
   * be left through its own buttons.
   */
  onCancel?(): void;
  dismissOnBackdrop?: boolean;
  /** Where the focus goes when the dialog opens; otherwise the browser's first focusable. */
  initialFocus?: RefObject<HTMLElement | null>;
  onKeyDown?(event: KeyboardEvent<HTMLDialogElement>): void;
  children: ReactNode;
}

/**
 * The one dialog of the app: the web view's own modal <dialog>. `showModal()` keeps the focus
 * inside, makes everything behind it inert and puts it above every other layer. The dialog is
 * shown while mounted; the owner unmounts it to close it, and hears Escape through `onCancel`.
 */
export function Dialog({
  testId,
  role = "dialog",
  labelledBy,
  label,
  describedBy,
  className,
  placement = "center",
  onCancel,
  dismissOnBackdrop = false,
  initialFocus,
  onKeyDown,
  children,
}: DialogProps) {
  const dialog = useRef<HTMLDialogElement>(null);
  const cancel = useRef(onCancel);
  useEffect(() => {
    cancel.current = onCancel;
  });

  // Shown before paint, so the first frame already has the background inert.
  useLayoutEffect(() => {
    const element = dialog.current;
    if (!element) return;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (!element.open) {
      if (typeof element.showModal === "function") element.showModal();
      else element.setAttribute("open", "");
    }
    initialFocus?.current?.focus();
    // The browser's own close request (Escape) would close the dialog behind React's back.
    const onNativeCancel = (event: Event) => {
      event.preventDefault();
      cancel.current?.();
    };
    // Should the browser close it anyway (a repeated Escape may force it), the dialog counts as
    // cancelled, or opens again when it cannot be cancelled.
    let leaving = false;
    const onNativeClose = () => {
      if (leaving) return;
      if (cancel.current) cancel.current();
      else if (typeof element.showModal === "function") element.showModal();
    };
    element.addEventListener("cancel", onNativeCancel);
    element.addEventListener("close", onNativeClose);
    return () => {
      leaving = true;
      element.removeEventListener("cancel", onNativeCancel);
      element.removeEventListener("close", onNativeClose);
      if (element.open) {
        if (typeof element.close === "function") element.close();
        else element.removeAttribute("open");
      }
      if (previous?.isConnected) previous.focus();
    };
    // The dialog opens once per mount; a new initial focus later must not move the focus.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  function keyDown(event: KeyboardEvent<HTMLDialogElement>) {
    onKeyDown?.(event);
    // Escape while an input method composes cancels the composition, not the dialog.
    if (event.defaultPrevented || event.nativeEvent.isComposing) return;
    if (event.key === "Tab") return cycleFocus(event);
    if (event.key !== "Escape") return;
    // Handled here rather than by the browser, so the page's own shortcuts never see it.
    event.preventDefault();
    event.stopPropagation();
    cancel.current?.();
  }

  // The modal dialog already keeps Tab inside the page; going round its own controls also keeps
  // it off the browser's, and holds where no native modal exists.
  function cycleFocus(event: KeyboardEvent<HTMLDialogElement>) {
    const controls = [...event.currentTarget.querySelectorAll<HTMLElement>(FOCUSABLE)];
    if (controls.length === 0) return;
    const at = controls.indexOf(document.activeElement as HTMLElement);
    const next = event.shiftKey
      ? at <= 0
        ? controls.length - 1
        : at - 1
      : at < 0 || at === controls.length - 1
        ? 0
        : at + 1;
    event.preventDefault();
    controls[next]?.focus();
  }

  function click(event: MouseEvent<HTMLDialogElement>) {
    // The card fills the dialog, so only a click on the backdrop lands on the dialog itself.
    if (dismissOnBackdrop && event.target === event.currentTarget) cancel.current?.();
  }

  return (
    <dialog
      ref={dialog}
      role={role === "alertdialog" ? "alertdialog" : undefined}
      aria-modal="true"
      aria-labelledby={labelledBy}
      aria-label={label}
      aria-describedby={describedBy}
      className={placement === "top" ? "vx-modal vx-modal--top" : "vx-modal"}
      data-testid={testId}
      onKeyDown={keyDown}
      onClick={click}
    >
      <div className={className ? `vx-dialog ${className}` : "vx-dialog"}>{children}</div>
    </dialog>
  );
}

/** Whether a modal dialog is open, so page-wide shortcuts keep off its keyboard. */
export function modalIsOpen(doc: Document = document): boolean {
  return doc.querySelector('dialog[open], [aria-modal="true"]') !== null;
}
