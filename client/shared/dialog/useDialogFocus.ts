import { useEffect } from "react";
import type { KeyboardEvent, RefObject } from "react";

const focusable =
  'button:not([disabled]), a[href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/**
 * Keeps keyboard focus inside a modal while it is shown: focus moves to `initial` when it opens,
 * Tab and Shift+Tab go round its own controls, and when it closes (Escape included) focus goes
 * back to where it was, so the keyboard user is never left on the page behind it. Answers the
 * key handler to put on the dialog element.
 */
export function useDialogFocus(
  dialog: RefObject<HTMLElement | null>,
  initial: RefObject<HTMLElement | null>,
): (event: KeyboardEvent) => void {
  useEffect(() => {
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    (initial.current ?? dialog.current)?.focus();
    return () => {
      if (opener?.isConnected) opener.focus();
    };
    // Only when the dialog appears and goes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return (event: KeyboardEvent) => {
    if (event.key !== "Tab" || !dialog.current) return;
    const controls = [...dialog.current.querySelectorAll<HTMLElement>(focusable)];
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
  };
}
