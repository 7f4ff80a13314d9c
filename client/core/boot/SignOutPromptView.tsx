import type { MessageKey } from "../i18n/catalog";
import { useI18n } from "../i18n/I18nProvider";
import { ConfirmDialog } from "../ui/ConfirmDialog";
import { Dialog } from "../ui/Dialog";
import type { SignOutPrompt } from "./sessionTypes";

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
  // One sentence per kind of record still here: none, a count, or "some" when unknown.
  const left = (count: number | null, known: MessageKey, unknown: MessageKey) =>
    count === 0 ? null : count === null ? t(unknown) : t(known, { count });
  const answers = left(
    prompt.unsent,
    "desktop.signOut.unsent.body",
    "desktop.signOut.unsent.unknown",
  );
  const notes = left(
    prompt.events,
    "desktop.signOut.events.body",
    "desktop.signOut.events.unknown",
  );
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
