import { useI18n } from "../i18n/I18nProvider";
import { ConfirmDialog } from "../ui/ConfirmDialog";
import type { SignOutPrompt } from "./sessionController";

export interface SignOutPromptViewProps {
  prompt: SignOutPrompt;
  onConfirm(): void;
  onCancel(): void;
}

export function SignOutPromptView({ prompt, onConfirm, onCancel }: SignOutPromptViewProps) {
  const { t } = useI18n();
  if (prompt.phase === "sending") {
    return (
      <div className="vx-dialog-backdrop">
        <div className="vx-dialog" role="status" aria-live="polite" data-testid="sign-out-sending">
          <span className="vx-spinner" aria-hidden="true" />
          <p>{t("desktop.signOut.sending")}</p>
        </div>
      </div>
    );
  }
  return (
    <ConfirmDialog
      testId="sign-out-unsent"
      title={t("desktop.signOut.unsent.title")}
      body={
        prompt.unsent === null
          ? t("desktop.signOut.unsent.unknown")
          : t("desktop.signOut.unsent.body", { count: prompt.unsent })
      }
      confirmLabel={t("desktop.signOut.unsent.confirm")}
      destructive
      onConfirm={onConfirm}
      onCancel={onCancel}
    />
  );
}
