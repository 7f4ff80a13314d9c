import { useI18n } from "../i18n/I18nProvider";
import { ConfirmDialog } from "../ui/ConfirmDialog";
import { Dialog } from "../ui/Dialog";
import type { SignOutPrompt } from "./sessionController";

export interface SignOutPromptViewProps {
  prompt: SignOutPrompt;
  onConfirm(): void;
  onCancel(): void;
}

export function SignOutPromptView({ prompt, onConfirm, onCancel }: SignOutPromptViewProps) {
  const { t } = useI18n();
  if (prompt.phase === "sending") {
    // Modal, so no shortcut moves the screen underneath while the answers go out; Escape
    // gives up the sign-out and leaves everything as it was.
    return (
      <Dialog testId="sign-out-sending" label={t("desktop.common.signOut")} onCancel={onCancel}>
        <div role="status" aria-live="polite">
          <span className="vx-spinner" aria-hidden="true" />
          <p>{t("desktop.signOut.sending")}</p>
        </div>
      </Dialog>
    );
  }
  const answers =
    prompt.unsent === 0
      ? null
      : prompt.unsent === null
        ? t("desktop.signOut.unsent.unknown")
        : t("desktop.signOut.unsent.body", { count: prompt.unsent });
  const notes =
    prompt.events === 0
      ? null
      : prompt.events === null
        ? t("desktop.signOut.events.unknown")
        : t("desktop.signOut.events.body", { count: prompt.events });
  return (
    <ConfirmDialog
      testId="sign-out-unsent"
      title={t(answers === null ? "desktop.signOut.events.title" : "desktop.signOut.unsent.title")}
      body={
        <>
          {answers !== null && <p>{answers}</p>}
          {notes !== null && <p>{notes}</p>}
        </>
      }
      confirmLabel={t("desktop.signOut.unsent.confirm")}
      destructive
      onConfirm={onConfirm}
      onCancel={onCancel}
    />
  );
}
